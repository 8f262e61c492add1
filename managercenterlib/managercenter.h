/* The exported C interface of the manage centre library: the records handed to the host
 * and the calling convention of its callbacks.
 *
 * Records that the library hands to a callback are owned by the library and valid only
 * during the call; the host copies what it wants to keep. */
#ifndef MANAGERCENTER_H
#define MANAGERCENTER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention of every host callback. */
#if defined(_WIN32) && !defined(_WIN64)
#define VQ_CALLBACK __stdcall
#else
#define VQ_CALLBACK
#endif

/* Layout checks of the records; `tag` names the check. */
#if defined(__cplusplus)
#define VQ_STATIC_ASSERT(cond, tag) static_assert(cond, #tag);
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VQ_STATIC_ASSERT(cond, tag) _Static_assert(cond, #tag);
#else
#define VQ_STATIC_ASSERT(cond, tag) typedef char vq_layout_check_##tag[(cond) ? 1 : -1];
#endif

/* One user account of the broadcast server. Texts are NUL-terminated. Each id list is an
 * array of `...Count` ids owned by the library, or null when empty. */
typedef struct VQUser {
  int32_t id;          /* -1 in a new record */
  char name[20];       /* login name, at most 19 bytes */
  int32_t lv;          /* level, 1 to 100 */
  char fn[17];
  char pw[33];         /* password, at most 32 bytes */
  char m[258];
  int32_t ml;
  int32_t tl;
  int32_t* termIds;    /* terminals */
  int32_t termCount;
  int32_t* captureIds; /* capture devices */
  int32_t captureCount;
  int32_t* micIds;     /* microphones */
  int32_t micCount;
  int32_t* fireIds;    /* fire inputs */
  int32_t fireCount;
} VQUser;

VQ_STATIC_ASSERT(offsetof(VQUser, name) == 4, VQUser_name)
VQ_STATIC_ASSERT(offsetof(VQUser, lv) == 24, VQUser_lv)
VQ_STATIC_ASSERT(offsetof(VQUser, fn) == 28, VQUser_fn)
VQ_STATIC_ASSERT(offsetof(VQUser, pw) == 45, VQUser_pw)
VQ_STATIC_ASSERT(offsetof(VQUser, m) == 78, VQUser_m)
VQ_STATIC_ASSERT(offsetof(VQUser, ml) == 336, VQUser_ml)
VQ_STATIC_ASSERT(offsetof(VQUser, termIds) == 344, VQUser_termIds)
VQ_STATIC_ASSERT(offsetof(VQUser, fireCount) == (sizeof(void*) == 8 ? 400 : 372), VQUser_fireCount)
VQ_STATIC_ASSERT(sizeof(VQUser) == (sizeof(void*) == 8 ? 408 : 376), VQUser_size)

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MANAGERCENTER_H */
