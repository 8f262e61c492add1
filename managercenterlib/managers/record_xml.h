// Records carried as XML elements, described by one table per record.
//
// A record's table lists its fields in the order in which they are written: for each the
// attribute (or child element) that carries it, where it sits in the record, and how it
// is read and written. The one table drives the reader and the writer, so the two cannot
// drift apart. A table is a constexpr array; a field whose kind does not fit the member
// it names, or a member of another record, stops the build.
//
//   constexpr xml::Field kCapFields[] = {
//       xml::Int("id", XML_FIELD(VQCap, head.id)),
//       xml::Text("name", XML_FIELD(VQCap, head.name), 128),
//       xml::Int("status", XML_FIELD(VQCap, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
//       xml::Text("memo", XML_FIELD(VQCap, memo)).ReadOnly(),
//   };
//   constexpr xml::RecordDesc kCapRecord = xml::Describe<VQCap>("Cap", kCapFields);
//
// Reading rules: an absent attribute leaves the field as it was; numbers are read as atoi
// reads them (TextToInt); flags are 1 for any number but 0; texts are cut to their
// capacity and always terminated. Lists (ids in child rows, child records) are replaced
// as a whole, sized by the real number of rows up to the field's cap (kMaxRows unless the
// table sets a lower one); entries whose row lacks the attribute are 0. Records start
// zeroed, then take the table's defaults; each record is zeroed once, when it is made.
//
// Writing rules: a list is written whole or the record not at all. A record holding a
// list longer than its field's cap, or a null list with a positive count, gives no
// element and no document (ListsFit), so that no request goes out with a list cut or
// emptied.
//
// Nested forms, as a task carries them: child records in a list element of their own
// (RecordList(...).InList), attributes of such a list element (InChild), a second id
// column in the rows of an id list (IdColumn), a text owned through a pointer with its
// length (OwnedText), and a path whose last part is also kept apart (BaseNameInto).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "xml/xml_util.h"

namespace xml {

// The most rows read from one list: the rows behind them are dropped, so that one message
// cannot make the library allocate records without bound.
constexpr int kMaxRows = 65536;
// The most ids of one list the library writes into a request.
constexpr int kMaxWrittenIds = kMaxRows;
// The rule for every list that the host hands in to be written: `count` entries of
// `rows`, at most `cap` of them. A longer list, or a null array with a positive count, is
// refused (its builder gives no text), as nothing could cut it or leave it out without
// changing what the request means. A count of 0 or less is an empty list, with or
// without an array.
constexpr bool FitsWrittenList(const void* rows, long long count, long long cap = kMaxWrittenIds) {
  return count <= 0 || (rows != nullptr && count <= cap);
}

// How a member is stored.
enum class Storage : uint8_t {
  kInt32,
  kUInt32,
  kInt64,
  kInt16,
  kUInt8,
  kUInt16,
  kChars,
  kCharPointer,
  kIntArray,
  kRecordArray,
};

template <class T, class = void>
struct StorageOf;
template <>
struct StorageOf<int32_t> : std::integral_constant<Storage, Storage::kInt32> {};
template <>
struct StorageOf<uint32_t> : std::integral_constant<Storage, Storage::kUInt32> {};
template <>
struct StorageOf<int64_t> : std::integral_constant<Storage, Storage::kInt64> {};
template <>
struct StorageOf<int16_t> : std::integral_constant<Storage, Storage::kInt16> {};
template <>
struct StorageOf<uint8_t> : std::integral_constant<Storage, Storage::kUInt8> {};
template <>
struct StorageOf<uint16_t> : std::integral_constant<Storage, Storage::kUInt16> {};
template <size_t N>
struct StorageOf<char[N]> : std::integral_constant<Storage, Storage::kChars> {};
template <>
struct StorageOf<char*> : std::integral_constant<Storage, Storage::kCharPointer> {};
template <>
struct StorageOf<int32_t*> : std::integral_constant<Storage, Storage::kIntArray> {};
template <class T>
struct StorageOf<T*, std::enable_if_t<std::is_class_v<T>>>
    : std::integral_constant<Storage, Storage::kRecordArray> {};

// Where a member sits and how it is stored; made by XML_FIELD.
struct FieldRef {
  size_t offset;
  size_t size;
  size_t recordSize;
  Storage storage;
};

#define XML_MEMBER_TYPE(Record, member) \
  std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Record&>().member)>>
// The member `member` of `Record` (a plain structure; nested members such as head.id too).
#define XML_FIELD(Record, member)                                                   \
  (::xml::FieldRef{offsetof(Record, member), sizeof(XML_MEMBER_TYPE(Record, member)), \
                   sizeof(Record), ::xml::StorageOf<XML_MEMBER_TYPE(Record, member)>::value})

// Evaluated while a table is built: a false condition stops the build.
constexpr void Require(bool condition, const char* what) {
  if (!condition) throw std::logic_error(what);
}

enum class Kind : uint8_t {
  kInt,         // int32 attribute
  kFlag,        // byte flag attribute: read 1 for any number but 0, written 0 or 1
  kUInt16,      // 16-bit attribute: the low 16 bits of the number, written unsigned
  kByte,        // byte attribute: the low 8 bits of the number, written 0..255
  kInt16,       // signed 16-bit attribute: the low 16 bits of the number
  kInt64,       // 64-bit member carried as a 32-bit number: read sign-extended, written as
                // its low 32 bits
  kWideInt64,   // 64-bit member carried whole, read by TextToInt64 (sizes from 2 GiB up)
  kText,        // fixed character array
  kOwnedText,   // text the record owns through a pointer, with a length member
  kIdList,      // int32 ids, one child row each, with a count member
  kRecordList,  // child records, one child row each, with a count member
};

struct RecordDesc;

constexpr bool SameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && *a == *b; ++a, ++b) {}
  return *a == *b;
}

constexpr size_t TextLength(const char* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

struct Field {
  const char* name = nullptr;  // the attribute; for lists the list element, null for none
  size_t nameLength = 0;       // of `name`, so that a lookup passes over most names unread
  const char* in = nullptr;    // attributes: the child element that carries it, null for the
                               // record's own element
  Kind kind = Kind::kInt;
  FieldRef at{};               // the member
  FieldRef count{};            // lists and owned texts: the count (length) member
  FieldRef writtenIf{};        // attributes: written only while this count member is not 0
  bool readable = true;
  bool writable = true;
  bool secret = false;         // texts: wiped when the record is freed
  bool omitEmpty = false;      // texts: not written when empty
  bool identity = false;       // not part of the record's content when records are compared
  int defaultValue = 0;        // numbers: the value of a new record
  int low = INT_MIN;           // kInt: a value read is held to [low, high]
  int high = INT_MAX;
  bool hasUnwritten = false;   // numbers: not written when the member holds `unwritten`
  int unwritten = 0;
  bool hasAbsent = false;      // attributes in a child: the value when the child is there
  int absent = 0;              // without the attribute
  int (*convert)(const char*) = nullptr;  // kInt, kFlag: how a text becomes the value (TextToInt)
  size_t capacity = 0;         // kText: bytes kept, less than the array's size
  FieldRef baseName{};         // kText: also keeps the part after the last "/" here
  size_t baseNameCapacity = 0;
  const char* row = nullptr;   // lists: the row element, written as is
  bool anyRowName = false;     // lists: every child element is read as a row
  bool laterRowsAnyName = false;  // lists: the first `row` element and every element after it
  const char* rowAttribute = nullptr;  // id lists: the attribute of a row that holds the id
  bool column = false;         // id lists: a second column of the rows of the id list of the
                               // same list and row; read as a list, written into those rows
  int (*columnValue)(const void* record, int row) = nullptr;  // columns: the value written
  int maxCount = kMaxRows;     // lists: rows beyond this many are not read; a record with
                               // more is not written (FitsWrittenList)
  const RecordDesc* rowRecord = nullptr;  // record lists
  void* (*newRows)(size_t) = nullptr;     // record lists: value-initialised rows
  void (*deleteRows)(void*) = nullptr;

  // Carried in an attribute of the record's element (lists are carried in child rows).
  constexpr bool IsList() const { return kind == Kind::kIdList || kind == Kind::kRecordList; }
  constexpr bool IsAttribute() const { return !IsList() && in == nullptr; }
  constexpr void SetName(const char* text) {
    name = text;
    nameLength = TextLength(text);
  }
  constexpr bool IsNumber() const {
    return kind == Kind::kInt || kind == Kind::kFlag || kind == Kind::kUInt16 || kind == Kind::kByte ||
           kind == Kind::kInt16 || kind == Kind::kInt64;
  }

  constexpr Field ReadOnly() const { Field f = *this; f.writable = false; return f; }
  constexpr Field WriteOnly() const { Field f = *this; f.readable = false; return f; }
  constexpr Field Secret() const { Field f = *this; f.secret = true; return f; }
  // The record's identity: two records of other ids may still hold the same content.
  constexpr Field Identity() const { Field f = *this; f.identity = true; return f; }
  // A member that is neither read nor written but belongs to the record's content.
  constexpr Field Unmapped() const { Field f = *this; f.readable = false; f.writable = false; return f; }
  constexpr Field Default(int value) const { Field f = *this; f.defaultValue = value; return f; }
  constexpr Field Clamp(int lo, int hi) const {
    Require(kind == Kind::kInt, "only an int is held to a range");
    Field f = *this;
    f.low = lo;
    f.high = hi;
    return f;
  }
  constexpr Field ReadWith(int (*fn)(const char*)) const {
    Require(kind == Kind::kInt || kind == Kind::kFlag, "only an int or a flag is read through a function");
    Field f = *this;
    f.convert = fn;
    return f;
  }
  constexpr Field NotWrittenWhen(int value) const {
    Field f = *this;
    f.hasUnwritten = true;
    f.unwritten = value;
    return f;
  }
  constexpr Field AtMost(int rows) const {
    Require(kind == Kind::kIdList || kind == Kind::kRecordList, "only a list has a cap");
    Require(rows <= kMaxRows, "a list's cap is at most kMaxRows");
    Field f = *this;
    f.maxCount = rows;
    return f;
  }
  // Lists: every child element of the list is a row, whatever its name.
  constexpr Field AnyRowName() const { Field f = *this; f.anyRowName = true; return f; }
  // Texts: not written when empty.
  constexpr Field OmittedWhenEmpty() const {
    Require(kind == Kind::kText, "only a text is left out when empty");
    Field f = *this;
    f.omitEmpty = true;
    return f;
  }
  // Lists: the rows are the first child element named `row` and every element after it.
  constexpr Field LaterRowsAnyName() const { Field f = *this; f.laterRowsAnyName = true; return f; }
  // Record lists: the rows stand in the child element `list` (always written, also when
  // empty) instead of directly in the record's element.
  constexpr Field InList(const char* list) const {
    Require(kind == Kind::kRecordList, "only a record list is moved into a list element");
    Field f = *this;
    f.SetName(list);
    return f;
  }
  // Attributes: carried by the first child element `child` of the record's element (a list
  // element of the same record), written on it before its rows.
  constexpr Field InChild(const char* child) const {
    Require(!IsList(), "a list is not an attribute");
    Field f = *this;
    f.in = child;
    return f;
  }
  // Attributes in a child: `value` when the child is there without the attribute.
  constexpr Field AbsentInChild(int value) const {
    Require(in != nullptr && IsNumber(), "only a number in a child has a value for its absence");
    Field f = *this;
    f.hasAbsent = true;
    f.absent = value;
    return f;
  }
  // Texts: the part of the text after its last "/" (the whole text without one) also goes
  // into `member`, cut to `capacity` bytes (0: the array's size less one).
  constexpr Field BaseNameInto(FieldRef member, size_t capacity = 0) const {
    Require(kind == Kind::kText && member.storage == Storage::kChars, "a base name is a text's, into characters");
    Require(capacity < member.size, "a base name's capacity leaves room for its terminator");
    Field f = *this;
    f.baseName = member;
    f.baseNameCapacity = capacity ? capacity : member.size - 1;
    return f;
  }
  // Attributes: written only while the count member `count` is not 0.
  constexpr Field OnlyWith(FieldRef count) const {
    Require(!IsList() && (count.storage == Storage::kInt32 || count.storage == Storage::kUInt32),
            "an attribute is written with a count member");
    Field f = *this;
    f.writtenIf = count;
    return f;
  }
};

// A number of `kind` in a member stored as `storage`; `what` says why the build stopped.
constexpr Field Number(const char* name, FieldRef at, Kind kind, Storage storage, const char* what) {
  Require(at.storage == storage, what);
  Field f;
  f.SetName(name);
  f.kind = kind;
  f.at = at;
  return f;
}

constexpr Field Int(const char* name, FieldRef at) {
  return Number(name, at, Kind::kInt, Storage::kInt32, "an int field needs an int32 member");
}

constexpr Field Flag(const char* name, FieldRef at) {
  return Number(name, at, Kind::kFlag, Storage::kUInt8, "a flag needs a byte member");
}

constexpr Field UInt16(const char* name, FieldRef at) {
  return Number(name, at, Kind::kUInt16, Storage::kUInt16, "a 16-bit field needs a uint16 member");
}

constexpr Field Byte(const char* name, FieldRef at) {
  return Number(name, at, Kind::kByte, Storage::kUInt8, "a byte field needs a byte member");
}

constexpr Field Int16(const char* name, FieldRef at) {
  return Number(name, at, Kind::kInt16, Storage::kInt16, "a signed 16-bit field needs an int16 member");
}

constexpr Field Int64(const char* name, FieldRef at) {
  return Number(name, at, Kind::kInt64, Storage::kInt64, "a 64-bit field needs an int64 member");
}

// A 64-bit number carried whole: read with TextToInt64, written in full.
constexpr Field WideInt64(const char* name, FieldRef at) {
  return Number(name, at, Kind::kWideInt64, Storage::kInt64, "a 64-bit field needs an int64 member");
}

constexpr bool IsCount(const FieldRef& count) {
  return count.storage == Storage::kInt32 || count.storage == Storage::kUInt32;
}

// A text the record owns: a new array of its length plus its terminator, its length in
// `length`. Written as its first `length` bytes (up to a NUL among them).
constexpr Field OwnedText(const char* name, FieldRef at, FieldRef length) {
  Require(at.storage == Storage::kCharPointer, "an owned text needs a char pointer");
  Require(IsCount(length), "an owned text's length needs a 32-bit member");
  Field f;
  f.SetName(name);
  f.kind = Kind::kOwnedText;
  f.at = at;
  f.count = length;
  return f;
}

// A text of at most `capacity` bytes; 0 means the array's size less one.
constexpr Field Text(const char* name, FieldRef at, size_t capacity = 0) {
  Require(at.storage == Storage::kChars, "a text needs a character array");
  Require(capacity < at.size, "a text's capacity leaves room for its terminator");
  Field f;
  f.SetName(name);
  f.kind = Kind::kText;
  f.at = at;
  f.capacity = capacity ? capacity : at.size - 1;
  return f;
}

// Ids, each in the attribute `rowAttribute` of one `row` element; the rows stand in the
// element `list` (always written, also when empty) or, for a null `list`, directly in the
// record's element.
constexpr Field IdList(const char* list, const char* row, const char* rowAttribute, FieldRef ids,
                       FieldRef count) {
  Require(ids.storage == Storage::kIntArray, "an id list needs an int32 pointer");
  Require(IsCount(count), "a list's count needs a 32-bit member");
  Field f;
  f.SetName(list);
  f.kind = Kind::kIdList;
  f.at = ids;
  f.count = count;
  f.row = row;
  f.rowAttribute = rowAttribute;
  return f;
}

// A second column of the rows of the id list `list`/`row`: read like an id list (one
// entry per row, 0 where the row lacks `rowAttribute`), written as `rowAttribute` of each
// row of that list with value(record, row).
constexpr Field IdColumn(const char* list, const char* row, const char* rowAttribute, FieldRef ids, FieldRef count,
                         int (*value)(const void* record, int row)) {
  Field f = IdList(list, row, rowAttribute, ids, count);
  f.column = true;
  f.columnValue = value;
  return f;
}

// Left as the memory was: each row is made new (InitRecord) before it is read.
template <class Row>
void* NewRows(size_t n) {
  return new Row[n];
}
template <class Row>
void DeleteRows(void* rows) {
  delete[] static_cast<Row*>(rows);
}

// Child records of type Row, one per `row` element directly in the record's element,
// each read and written through `rowRecord`.
template <class Row>
constexpr Field RecordList(const char* row, const RecordDesc& rowRecord, FieldRef rows,
                           FieldRef count);

struct RecordDesc {
  const char* element;  // the element that carries one record
  const Field* fields;  // in write order
  size_t fieldCount;
  size_t size;          // of the record
  // What the fields hold, so that a record of plain members is read, made and released
  // without a walk over its table for what it lacks (DescribeFields fills them in).
  bool hasDefaults = true;        // a number whose new value is not 0
  bool hasChildAttributes = true;  // a readable attribute of a child element
  bool hasLists = true;           // a readable list
  bool ownsNothing = false;       // no list, owned text or secret
};

// The description of a record of `size` bytes carried by `element`, with the fields
// `fields` (in write order).
constexpr RecordDesc DescribeFields(const char* element, const Field* fields, size_t count, size_t size) {
  RecordDesc desc{element, fields, count, size};
  desc.hasDefaults = desc.hasChildAttributes = desc.hasLists = false;
  desc.ownsNothing = true;
  for (size_t i = 0; i < count; ++i) {
    const Field& f = fields[i];
    Require(f.nameLength == TextLength(f.name), "a field's name set without its length");
    if (f.IsNumber() && f.defaultValue != 0) desc.hasDefaults = true;
    if (f.readable && f.in) desc.hasChildAttributes = true;
    if (f.readable && f.IsList()) desc.hasLists = true;
    if (f.IsList() || f.kind == Kind::kOwnedText || f.secret) desc.ownsNothing = false;
  }
  return desc;
}

template <class Record, size_t N>
constexpr RecordDesc Describe(const char* element, const Field (&fields)[N]) {
  static_assert(std::is_standard_layout_v<Record> && std::is_trivially_copyable_v<Record>,
                "a described record is a plain structure");
  for (size_t i = 0; i < N; ++i) {
    const Field& f = fields[i];
    Require(f.at.recordSize == sizeof(Record), "a field of another record");
    Require(f.at.offset + f.at.size <= sizeof(Record), "a field outside the record");
    for (size_t j = 0; j < i; ++j)
      Require(!fields[j].IsAttribute() || !f.IsAttribute() || !fields[j].readable || !f.readable ||
                  !SameText(fields[j].name, f.name),
              "two readable fields of one attribute");
  }
  return DescribeFields(element, fields, N, sizeof(Record));
}

template <class Row>
constexpr Field RecordList(const char* row, const RecordDesc& rowRecord, FieldRef rows,
                           FieldRef count) {
  Require(rows.storage == Storage::kRecordArray, "a record list needs a pointer to records");
  Require(IsCount(count), "a list's count needs a 32-bit member");
  Field f;
  f.kind = Kind::kRecordList;
  f.at = rows;
  f.count = count;
  f.row = row;
  f.rowRecord = &rowRecord;
  f.newRows = &NewRows<Row>;
  f.deleteRows = &DeleteRows<Row>;
  return f;
}

// The record-level operations. `record` points to a record of `desc.size` bytes.

// Zeroes the record, then gives each number its default. Lists it held are not freed.
void InitRecord(const RecordDesc& desc, void* record);
// Frees the record's lists and wipes its secrets; the rest stays as it was, for a record
// that goes or is made new before its next use.
void ReleaseRecord(const RecordDesc& desc, void* record);
// Releases the record, then makes it a new record.
void FreeRecord(const RecordDesc& desc, void* record);
// Makes `to` a copy of `from` that owns copies of everything `from` points to (its lists
// of their counts, its owned texts of their lengths); what `to` owned is freed first, once
// the copy is whole, so a source sharing a list with the target still reads it. A record
// copied onto itself stays as it was; a list whose count has no array is copied as empty.
void CopyRecord(const RecordDesc& desc, void* to, const void* from);
// Reads the readable fields from `element` (nothing for null).
void ReadRecord(const RecordDesc& desc, const TiXmlElement* element, void* record);
// True when every list that the record writes, those of its child records included,
// fits the rule of FitsWrittenList with its field's cap. The writers below write nothing
// of a record that fails it.
bool ListsFit(const RecordDesc& desc, const void* record);
// Sets the writable fields on `element`, attributes and child rows in table order; false,
// with nothing set, when the record's lists do not fit (ListsFit).
bool WriteRecord(const RecordDesc& desc, const void* record, TiXmlElement& element);
// A new element named after the record, holding it; null when its lists do not fit.
TiXmlElement* NewRecordElement(const RecordDesc& desc, const void* record);
// The XML declaration followed by the record's element, printed compactly; empty for null
// and when its lists do not fit.
std::string BuildRecordDocument(const RecordDesc& desc, const void* record);
// The XML declaration followed by one element `list` holding the element of each of the
// `count` records in order, printed compactly; empty for more than kMaxRows records, for
// null records with a positive count and when the lists of one of them do not fit.
std::string BuildListDocument(const RecordDesc& desc, const char* list, const void* records, size_t count);

// True when the records hold the same content: every field but the Identity() ones,
// texts by content within their arrays, lists by their number of entries and then entry
// by entry.
bool SameContent(const RecordDesc& desc, const void* a, const void* b);

// The rows of a list element: its child elements named `row`, or all of them for a null
// `row`, in document order.
int CountRows(const TiXmlNode* list, const char* row);
const TiXmlElement* FirstRow(const TiXmlNode* list, const char* row);
const TiXmlElement* NextRow(const TiXmlElement* previous, const char* row);

// The most bytes of records that a RecordStorage keeps between lists.
constexpr size_t kKeptListBytes = size_t{32} << 20;

template <class Record>
class RecordArray;

// Storage for records, kept from one list to the next by the one who reads the lists (a
// manager), so that a list does not fault in fresh memory and free it again. It keeps the
// storage of the largest list seen (at most kMaxRows records) whose records take at most
// `maxBytes`; a larger list has storage of its own, freed with it. Kept records hold no
// list and no secret: both go when the array that used them ends.
template <class Record>
class RecordStorage {
 public:
  explicit RecordStorage(size_t maxBytes = kKeptListBytes) : maxBytes_(maxBytes) {}
  RecordStorage(const RecordStorage&) = delete;
  RecordStorage& operator=(const RecordStorage&) = delete;

  // The number of records kept, 0 while an array uses them.
  size_t KeptRecords() const { return records_ ? capacity_ : 0; }

 private:
  friend class RecordArray<Record>;

  bool Keeps(size_t count) const { return count * sizeof(Record) <= maxBytes_; }

  // Storage for `count` records, and how many it holds: the kept storage when it is large
  // enough (handed over, so that an array made while another lives gets its own).
  std::unique_ptr<Record[]> Take(size_t count, size_t& capacity) {
    if (records_ && capacity_ >= count) {
      capacity = capacity_;
      return std::move(records_);
    }
    if (Keeps(count)) records_.reset();  // smaller than the storage that comes back
    capacity = count;
    return std::unique_ptr<Record[]>(new Record[count]);  // each record is made new by its array
  }
  // Keeps the larger of the kept storage and `records`, within the bound.
  void Give(std::unique_ptr<Record[]> records, size_t capacity) {
    if (!Keeps(capacity) || (records_ && capacity_ >= capacity)) return;
    records_ = std::move(records);
    capacity_ = capacity;
  }

  std::unique_ptr<Record[]> records_;
  size_t capacity_ = 0;
  const size_t maxBytes_;
};

// An array of records that the library owns: each starts as a new record, and everything
// the records point to is freed (and their secrets wiped) with the array. Its storage
// comes from `storage` and goes back to it, when one is given.
template <class Record>
class RecordArray {
 public:
  RecordArray() = default;
  RecordArray(const RecordDesc& desc, size_t count, RecordStorage<Record>* storage = nullptr)
      : RecordArray(desc, count, storage, [](Record&) {}) {}
  // Each record is made new and then handed to fill(record) before the next is made, so
  // that it is filled while it is still in the cache. Should fill throw, what was made
  // is freed.
  template <class Fill>
  RecordArray(const RecordDesc& desc, size_t count, RecordStorage<Record>* storage, Fill fill)
      : desc_(&desc), storage_(storage) {
    records_ = storage ? storage->Take(count, capacity_) : std::unique_ptr<Record[]>(new Record[count]);
    try {
      for (size_t i = 0; i < count; ++i) {
        InitRecord(desc, &records_[i]);
        size_ = i + 1;  // made: released with the array from here on
        fill(records_[i]);
      }
    } catch (...) {
      Clear();
      throw;
    }
  }
  ~RecordArray() { Clear(); }
  RecordArray(RecordArray&& other) noexcept { *this = std::move(other); }
  RecordArray& operator=(RecordArray&& other) noexcept {
    if (this != &other) {
      Clear();
      desc_ = other.desc_;
      storage_ = std::exchange(other.storage_, nullptr);
      records_ = std::move(other.records_);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }

  // Null only for an array that was never made (a list that was missing).
  Record* data() { return records_.get(); }
  int size() const { return static_cast<int>(size_); }
  bool made() const { return records_ != nullptr; }
  Record& operator[](size_t i) { return records_[i]; }
  Record* begin() { return records_.get(); }
  Record* end() { return records_.get() + size_; }

  void Clear() {
    for (size_t i = 0; i < size_; ++i) ReleaseRecord(*desc_, &records_[i]);
    if (storage_ && records_) storage_->Give(std::move(records_), capacity_);
    records_.reset();
    size_ = 0;
    capacity_ = 0;
  }

 private:
  const RecordDesc* desc_ = nullptr;
  RecordStorage<Record>* storage_ = nullptr;
  std::unique_ptr<Record[]> records_;
  size_t size_ = 0;
  size_t capacity_ = 0;  // records the storage holds, made or not
};

// The lists below are handed in by a caller and may be missing (null); the lists inside
// their records belong to the caller.

// A copy of every record of `list`, each with lists of its own; an array never made for a
// null list.
template <class Record>
RecordArray<Record> CopyRows(const RecordDesc& desc, const std::vector<Record>* list) {
  if (!list) return {};
  RecordArray<Record> copies(desc, list->size());
  for (size_t i = 0; i < list->size(); ++i) CopyRecord(desc, &copies[i], &(*list)[i]);
  return copies;
}

// -1 when either list is missing, their sizes differ or two records at one place differ
// in content (SameContent); 0 when every pair agrees.
template <class Record>
int ListsDiffer(const RecordDesc& desc, const std::vector<Record>* a, const std::vector<Record>* b) {
  if (!a || !b || a->size() != b->size()) return -1;
  for (size_t i = 0; i < a->size(); ++i)
    if (!SameContent(desc, &(*a)[i], &(*b)[i])) return -1;
  return 0;
}

// The list document of `list`; empty for a null list and as BuildListDocument above.
template <class Record>
std::string BuildListDocument(const RecordDesc& desc, const char* element, const std::vector<Record>* list) {
  if (!list) return {};
  return BuildListDocument(desc, element, list->data(), list->size());
}

// Frees a record made with new together with its lists; nothing for null.
template <class Record>
void DeleteRecord(const RecordDesc& desc, Record* record) {
  if (!record) return;
  FreeRecord(desc, record);
  delete record;
}

// One record per row of `list` (see CountRows), read in document order, at most kMaxRows
// of them, in `storage` when one is given. A null `list` gives an array that was never
// made.
template <class Record>
RecordArray<Record> ReadRows(const RecordDesc& desc, const TiXmlNode* list, const char* row = nullptr,
                             RecordStorage<Record>* storage = nullptr) {
  static_assert(std::is_trivially_copyable_v<Record>);
  if (!list) return {};
  const TiXmlElement* element = FirstRow(list, row);
  return RecordArray<Record>(desc, static_cast<size_t>(std::min(CountRows(list, row), kMaxRows)), storage,
                             [&](Record& record) {
                               ReadRecord(desc, element, &record);
                               element = NextRow(element, row);
                             });
}

// The rows of the top-level element `list` of `body`; an array that was never made when
// the body has no such element.
template <class Record>
RecordArray<Record> ReadListDocument(const RecordDesc& desc, const std::string& body, const char* list,
                                     const char* row = nullptr) {
  TiXmlDocument doc;
  Parse(doc, body);
  return ReadRows<Record>(desc, TopLevel(doc, list), row);
}

// One record that the library owns.
template <class Record>
class OwnedRecord {
 public:
  explicit OwnedRecord(const RecordDesc& desc) : desc_(&desc) { InitRecord(desc, &record_); }
  ~OwnedRecord() { FreeRecord(*desc_, &record_); }
  OwnedRecord(const OwnedRecord&) = delete;
  OwnedRecord& operator=(const OwnedRecord&) = delete;

  Record& Get() { return record_; }
  const Record& Get() const { return record_; }
  Record* operator->() { return &record_; }
  // Makes the record new, then reads `element` into it.
  void ReadFrom(const TiXmlElement* element) {
    FreeRecord(*desc_, &record_);
    ReadRecord(*desc_, element, &record_);
  }

 private:
  const RecordDesc* desc_;
  Record record_;
};

// A new record holding the first row of `list` (see FirstRow); without a row it stays a
// new record.
template <class Record>
std::unique_ptr<OwnedRecord<Record>> ReadFirstRow(const RecordDesc& desc, const TiXmlNode* list,
                                                  const char* row = nullptr) {
  auto record = std::make_unique<OwnedRecord<Record>>(desc);
  ReadRecord(desc, FirstRow(list, row), &record->Get());
  return record;
}

// Reads the top-level element `root` of `body` into `record` (made new first); false,
// with the record left as it was, when the body has none.
template <class Record>
bool ReadRecordDocument(const TiXmlDocument& doc, const char* root, OwnedRecord<Record>& record) {
  const TiXmlNode* node = TopLevel(doc, root);
  const TiXmlElement* element = node ? node->ToElement() : nullptr;
  if (!element) return false;
  record.ReadFrom(element);
  return true;
}
template <class Record>
bool ReadRecordDocument(const std::string& body, const char* root, OwnedRecord<Record>& record) {
  TiXmlDocument doc;
  Parse(doc, body);
  return ReadRecordDocument(doc, root, record);
}

}  // namespace xml
