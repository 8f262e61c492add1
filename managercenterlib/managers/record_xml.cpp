/*
 * Moves records between plain structs, XML elements and printed documents, guided by a RecordDesc
 * table that gives each member's offset, kind and rules. Reading starts from an initialised
 * record: ReadRecord fills members from attributes, then builds the lists, calling itself for
 * their rows. Writing asks ListsFit first, so that a record is written whole or not at all, and
 * then walks the table in WriteFields. List arrays and owned texts belong to their record;
 * ReleaseRecord and FreeRecord free them and CopyRecord duplicates them.
 */
#include "managers/record_xml.h"

#include <algorithm>
#include <cstring>

#include "common/text_int.h"
#include "common/wipe.h"
#include "managers/text_int64.h"
#include "xml/xml_util.h"
#include "xml/xml_wipe.h"

namespace xml {
namespace {

// Nothing checks T against the member: the caller picks it from the field's kind, so a kind that
// disagrees with the struct reads or writes the wrong bytes.
template <class T>
T& MemberOf(void* record, const FieldRef& at) {
  return *reinterpret_cast<T*>(static_cast<char*>(record) + at.offset);
}
template <class T>
const T& MemberOf(const void* record, const FieldRef& at) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + at.offset);
}

// The number a numeric field holds, as it is written.
int NumberOf(const Field& f, const void* record) {
  switch (f.kind) {
    case Kind::kInt: return MemberOf<int32_t>(record, f.at);
    case Kind::kFlag: return MemberOf<uint8_t>(record, f.at) != 0 ? 1 : 0;
    case Kind::kUInt16: return MemberOf<uint16_t>(record, f.at);
    case Kind::kByte: return MemberOf<uint8_t>(record, f.at);
    case Kind::kInt16: return MemberOf<int16_t>(record, f.at);
    // Only the low 32 bits are written, read as signed: 4294967301 (2^32 + 5) comes out as 5. A
    // kWideInt64 field keeps all 64 bits and does not pass through here.
    case Kind::kInt64: return static_cast<int32_t>(static_cast<uint32_t>(MemberOf<int64_t>(record, f.at)));
    default: return 0;
  }
}

// Narrow kinds keep the low bits of the value: 65537 stored in a kUInt16 becomes 1, and 256 in a
// kByte becomes 0. A flag is reduced to 0 or 1 instead, so 256 stays true.
void SetNumber(const Field& f, void* record, int value) {
  switch (f.kind) {
    case Kind::kInt: MemberOf<int32_t>(record, f.at) = value; break;
    case Kind::kFlag: MemberOf<uint8_t>(record, f.at) = value != 0 ? 1 : 0; break;
    case Kind::kUInt16: MemberOf<uint16_t>(record, f.at) = static_cast<uint16_t>(value); break;
    case Kind::kByte: MemberOf<uint8_t>(record, f.at) = static_cast<uint8_t>(value); break;
    case Kind::kInt16: MemberOf<int16_t>(record, f.at) = static_cast<int16_t>(value); break;
    // The int is widened with its sign, so -1 stays -1.
    case Kind::kInt64: MemberOf<int64_t>(record, f.at) = value; break;
    default: break;
  }
}

// Counts are 32-bit members, signed or not; a count beyond the int32 range reads negative.
int CountOf(const void* record, const FieldRef& count) { return MemberOf<int32_t>(record, count); }
void SetCount(void* record, const FieldRef& count, int value) { MemberOf<int32_t>(record, count) = value; }

// List members hold pointers of their own types; they are moved as bytes, which every
// object pointer shares here.
void* LoadPointer(const void* record, const FieldRef& at) {
  void* p;
  std::memcpy(&p, static_cast<const char*>(record) + at.offset, sizeof p);
  return p;
}
void StorePointer(void* record, const FieldRef& at, void* p) {
  std::memcpy(static_cast<char*>(record) + at.offset, &p, sizeof p);
}

bool IsNumber(const Field& f) { return f.IsNumber(); }

void FreeOwnedText(const Field& f, void* record) {
  delete[] MemberOf<char*>(record, f.at);
  // Pointer and count are reset together, so freeing twice does no harm and no count is left
  // without its text.
  MemberOf<char*>(record, f.at) = nullptr;
  SetCount(record, f.count, 0);
}

// Replaces the old text with a copy of its own; the count holds the length without the terminator,
// so "abc" takes 4 bytes and counts 3.
void ReadOwnedText(const Field& f, const char* text, void* record) {
  FreeOwnedText(f, record);
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  MemberOf<char*>(record, f.at) = copy;
  SetCount(record, f.count, static_cast<int>(length));
}

void ReadText(const Field& f, const char* text, void* record) {
  CopyBounded(&MemberOf<char>(record, f.at), f.capacity, text);
  if (f.baseNameCapacity == 0) return;
  // The base name is what follows the last slash: "a/b/c.mp3" gives "c.mp3", and a text without a
  // slash is taken whole. It is cut from the full text rather than from the stored copy, which may
  // have been shortened.
  const char* slash = std::strrchr(text, '/');
  CopyBounded(&MemberOf<char>(record, f.baseName), f.baseNameCapacity, slash ? slash + 1 : text);
}

void ReadAttribute(const Field& f, const char* text, void* record) {
  switch (f.kind) {
    case Kind::kText: ReadText(f, text, record); break;
    case Kind::kOwnedText: ReadOwnedText(f, text, record); break;
    case Kind::kWideInt64: MemberOf<int64_t>(record, f.at) = TextToInt64(text); break;
    case Kind::kInt: {
      const int value = f.convert ? f.convert(text) : TextToInt(text);
      // Only kInt fields are held to a range: with low 0 and high 10, a read 25 is stored as 10.
      // The table must keep low at or below high, as std::clamp requires.
      MemberOf<int32_t>(record, f.at) = std::clamp(value, f.low, f.high);
      break;
    }
    default: SetNumber(f, record, f.convert ? f.convert(text) : TextToInt(text));
  }
}

// A list's count as the record holds it: a 32-bit unsigned count beyond the int32 range
// stays the large number it is.
long long HeldCount(const void* record, const FieldRef& count) {
  // Read through CountOf, a count of 4294967295 would be -1 and pass for an empty list; here it
  // stays large, so ListFits can refuse it.
  if (count.storage == Storage::kUInt32) return MemberOf<uint32_t>(record, count);
  return CountOf(record, count);
}

// How many entries of a list are taken: none without an array, at most the cap (a
// record whose list holds more is not written).
int WrittenCount(const Field& f, const void* record, const void* rows) {
  if (!rows) return 0;
  // A negative count becomes 0 and one above the cap becomes the cap, so loops bounded by this
  // result need no further check.
  return std::clamp(CountOf(record, f.count), 0, f.maxCount);
}

// The rows of a list as the field reads them: named `row`, any element, or the first
// `row` element and every element after it.
const char* RowName(const Field& f) { return f.anyRowName ? nullptr : f.row; }
// With row "Region" and laterRowsAnyName set, the children Other, Region, Extra give two rows,
// Region and Extra.
const char* LaterRowName(const Field& f) { return f.laterRowsAnyName ? nullptr : RowName(f); }
const TiXmlElement* FirstRowOf(const Field& f, const TiXmlNode* list) { return FirstRow(list, RowName(f)); }
const TiXmlElement* NextRowOf(const Field& f, const TiXmlElement* row) { return NextRow(row, LaterRowName(f)); }
int CountRowsOf(const Field& f, const TiXmlNode* list) {
  int count = 0;
  for (const TiXmlElement* e = FirstRowOf(f, list); e; e = NextRowOf(f, e)) ++count;
  return count;
}
const TiXmlNode* ListNodeOf(const Field& f, const TiXmlElement* element) {
  // A field without a name has its rows directly under the record's element. A named list that is
  // absent gives null, which FirstRow accepts and which counts as no rows.
  return f.name ? FirstChild(element, f.name) : element;
}

// Frees a list and leaves it null with count 0. It trusts the stored count to match the array,
// because each row is released before the array goes.
void FreeList(const Field& f, void* record) {
  if (f.kind == Kind::kIdList) {
    delete[] MemberOf<int32_t*>(record, f.at);
  } else if (void* rows = LoadPointer(record, f.at)) {
    const int count = std::max(CountOf(record, f.count), 0);
    for (int i = 0; i < count; ++i)
      ReleaseRecord(*f.rowRecord, static_cast<char*>(rows) + static_cast<size_t>(i) * f.rowRecord->size);
    // The rows are known here only as void*, so the table supplies the function that deletes them
    // with their real type.
    f.deleteRows(rows);
  }
  StorePointer(record, f.at, nullptr);
  SetCount(record, f.count, 0);
}

// Replaces the record's list, also when the element carries none: the old ids are freed first, so
// a record read twice does not keep ids from the first reading.
void ReadIdList(const Field& f, const TiXmlElement* element, void* record) {
  FreeList(f, record);
  const TiXmlNode* list = ListNodeOf(f, element);
  // Rows are counted before they are read so that one allocation is enough; those past the cap are
  // dropped.
  const int count = std::min(CountRowsOf(f, list), f.maxCount);
  if (count <= 0) return;
  auto* ids = new int32_t[count]();  // a row without the attribute gives 0
  const size_t length = std::strlen(f.rowAttribute);
  const TiXmlElement* row = FirstRowOf(f, list);
  // The walk is the one that CountRowsOf made, so `row` is not null for any index below `count`.
  for (int i = 0; i < count; ++i, row = NextRowOf(f, row))
    if (const TiXmlAttribute* a = FindAttribute(row, f.rowAttribute, length)) ids[i] = TextToInt(a->Value());
  MemberOf<int32_t*>(record, f.at) = ids;
  SetCount(record, f.count, count);
}

// Works like ReadIdList, with a whole record in each row. Row tables may hold lists themselves, in
// which case ReadRecord comes back here for the inner ones.
void ReadRecordList(const Field& f, const TiXmlElement* element, void* record) {
  FreeList(f, record);
  const TiXmlNode* list = ListNodeOf(f, element);
  const int count = std::min(CountRowsOf(f, list), f.maxCount);
  if (count <= 0) return;
  char* rows = static_cast<char*>(f.newRows(static_cast<size_t>(count)));
  const TiXmlElement* row = FirstRowOf(f, list);
  for (int i = 0; i < count; ++i, row = NextRowOf(f, row)) {
    void* entry = rows + static_cast<size_t>(i) * f.rowRecord->size;
    // The entry must be initialised first: ReadRecord leaves members without an attribute
    // untouched and frees old lists through their pointers.
    InitRecord(*f.rowRecord, entry);
    ReadRecord(*f.rowRecord, row, entry);
  }
  StorePointer(record, f.at, rows);
  SetCount(record, f.count, count);
}

// The readable attribute field named `name`, looked up from the field `next` on round the
// table; `next` becomes the field after it. Null for an attribute the table does not read.
const Field* FindReadableAttribute(const RecordDesc& desc, const std::string& name, size_t& next) {
  size_t i = next;
  for (size_t k = 0; k < desc.fieldCount; ++k) {
    const Field& f = desc.fields[i];
    // Advanced before the comparison, so on a match `i` is already the field after it, wrapped to
    // 0 at the end of the table. Attributes in any order are still found, since the loop tries
    // each field once.
    if (++i == desc.fieldCount) i = 0;
    if (f.nameLength == name.size() && f.readable && f.IsAttribute() && SameBytes(f.name, name.data(), name.size())) {
      next = i;
      return &f;
    }
  }
  return nullptr;
}

// The attributes carried by the record's child `child`: read when the child is there.
void ReadChildAttributes(const RecordDesc& desc, const TiXmlElement* element, void* record) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (!f.readable || !f.in) continue;
    const TiXmlNode* node = FirstChild(element, f.in);
    const TiXmlElement* child = node ? node->ToElement() : nullptr;
    // Without the child element nothing is touched, not even by the absent value; that value is
    // for a child that is there but lacks the attribute.
    if (!child) continue;
    if (const TiXmlAttribute* a = FindAttribute(child, f.name, f.nameLength)) {
      ReadAttribute(f, a->Value(), record);
    } else if (f.hasAbsent) {
      SetNumber(f, record, f.absent);
    }
  }
}

bool Written(const Field& f, const void* record) {
  // A size of 0 marks a field without a condition. Otherwise the member named by writtenIf is read
  // as 32 bits and 0 suppresses the attribute.
  return f.writtenIf.size == 0 || CountOf(record, f.writtenIf) != 0;
}

void WriteAttribute(const Field& f, const void* record, TiXmlElement& element) {
  if (!Written(f, record)) return;
  switch (f.kind) {
    case Kind::kText: {
      const char* text = &MemberOf<char>(record, f.at);
      // The member's size goes along with the text, since a fixed array may be filled to its end
      // without a terminator.
      if (!(f.omitEmpty && text[0] == '\0')) SetTextAttribute(element, f.name, text, f.at.size);
      break;
    }
    case Kind::kWideInt64:
      element.SetAttribute(f.name, std::to_string(MemberOf<int64_t>(record, f.at)).c_str());
      break;
    case Kind::kOwnedText: {
      const char* text = MemberOf<char*>(record, f.at);
      const int length = std::max(CountOf(record, f.count), 0);
      SetTextAttribute(element, f.name, text, static_cast<size_t>(length));
      break;
    }
    default: {
      const int value = NumberOf(f, record);
      // One chosen value can stand for "not set": a field whose unwritten value is -1 is left out
      // at -1 and written at 0.
      if (!(f.hasUnwritten && value == f.unwritten)) element.SetAttribute(f.name, value);
    }
  }
}

// A list's element: the record's own, or a new child `f.name` that first takes the
// attributes the table gives it.
TiXmlElement* ListElement(const RecordDesc& desc, const Field& f, const void* record, TiXmlElement& element) {
  if (!f.name) return &element;
  auto* list = new TiXmlElement(f.name);
  // Linked before it is filled, so from here on the parent owns it.
  element.LinkEndChild(list);
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& a = desc.fields[i];
    // WriteFields skips fields that have `in`, so this is the one place that writes them; `in`
    // must therefore name a list that is written, or the attribute does not appear.
    if (a.writable && a.in && SameText(a.in, f.name)) WriteAttribute(a, record, *list);
  }
  return list;
}

// The value of a column in row `row`: what its hook gives, else its entry (0 past them).
int ColumnValue(const Field& column, const void* record, int row) {
  if (column.columnValue) return column.columnValue(record, row);
  const int32_t* values = MemberOf<int32_t*>(record, column.at);
  // A column may be shorter than its list: with ids 4, 5, 6 and column values 1, 2 the third row
  // gets 0.
  return row < WrittenCount(column, record, values) ? values[row] : 0;
}

// A column belongs to the id list that has the same element name and the same row name; both have
// to match, or its values are not written.
bool IsColumnOf(const Field& column, const Field& list) {
  return column.column && column.writable && SameText(column.name, list.name) && SameText(column.row, list.row);
}

bool ListFits(const Field& f, const void* record) {
  const void* rows = LoadPointer(record, f.at);
  const long long count = HeldCount(record, f.count);
  // Count and pointer are checked before any row is looked at, so the loop below does not run over
  // a null array or past the cap.
  if (!FitsWrittenList(rows, count, f.maxCount)) return false;
  if (f.kind != Kind::kRecordList) return true;
  // Rows are checked in depth: one inner list that does not fit refuses the whole outer record.
  for (long long i = 0; i < count; ++i)
    if (!ListsFit(*f.rowRecord, static_cast<const char*>(rows) + static_cast<size_t>(i) * f.rowRecord->size))
      return false;
  return true;
}

// Declared ahead because the writers call each other: WriteFields writes a list through
// WriteRecordList, which writes each row through WriteFields.
void WriteFields(const RecordDesc& desc, const void* record, TiXmlElement& element);

void WriteIdList(const RecordDesc& desc, const Field& f, const void* record, TiXmlElement& element) {
  // The list's element is made before the entries are counted, so an empty named list still
  // appears as an empty element.
  TiXmlElement* list = ListElement(desc, f, record, element);
  const int32_t* ids = MemberOf<int32_t*>(record, f.at);
  const int count = WrittenCount(f, record, ids);
  for (int i = 0; i < count; ++i) {
    auto* row = new TiXmlElement(f.row);
    row->SetAttribute(f.rowAttribute, ids[i]);
    for (size_t c = 0; c < desc.fieldCount; ++c) {
      const Field& column = desc.fields[c];
      // Columns are added after the row's own attribute, in table order, each with the value at
      // the same index as the id.
      if (IsColumnOf(column, f)) row->SetAttribute(column.rowAttribute, ColumnValue(column, record, i));
    }
    list->LinkEndChild(row);
  }
}

void WriteRecordList(const RecordDesc& desc, const Field& f, const void* record, TiXmlElement& element) {
  TiXmlElement* list = ListElement(desc, f, record, element);
  const char* rows = static_cast<const char*>(LoadPointer(record, f.at));
  const int count = WrittenCount(f, record, rows);
  for (int i = 0; i < count; ++i) {
    auto* row = new TiXmlElement(f.row);
    WriteFields(*f.rowRecord, rows + static_cast<size_t>(i) * f.rowRecord->size, *row);
    list->LinkEndChild(row);
  }
}

// Gives `copy`, which holds the bytes of `source` with this list emptied, a list of its own.
void CopyList(const Field& f, const void* source, void* copy) {
  const void* rows = LoadPointer(source, f.at);
  // Entries past the cap are not copied, and a null array or a negative count leaves the copy's
  // list empty.
  const int count = WrittenCount(f, source, rows);
  if (count <= 0) return;
  if (f.kind == Kind::kIdList) {
    auto* ids = new int32_t[static_cast<size_t>(count)];
    std::copy_n(static_cast<const int32_t*>(rows), count, ids);
    StorePointer(copy, f.at, ids);
  } else {
    char* copies = static_cast<char*>(f.newRows(static_cast<size_t>(count)));
    // Stored before the rows are copied, so that the cleanup in CopyRecord can find the array if a
    // row's copy throws.
    StorePointer(copy, f.at, copies);
    for (int i = 0; i < count; ++i) {
      const size_t at = static_cast<size_t>(i) * f.rowRecord->size;
      // Each row is cleared before the count takes it in; otherwise the cleanup would free
      // whatever pointers the raw bytes happened to hold.
      InitRecord(*f.rowRecord, copies + at);
      SetCount(copy, f.count, i + 1);  // what is freed should a later copy fail
      CopyRecord(*f.rowRecord, copies + at, static_cast<const char*>(rows) + at);
    }
  }
  SetCount(copy, f.count, count);
}

// The same for an owned text of its length.
void CopyOwnedText(const Field& f, const void* source, void* copy) {
  const char* from = MemberOf<char*>(source, f.at);
  if (!from) return;
  const size_t length = static_cast<size_t>(std::max(CountOf(source, f.count), 0));
  char* text = new char[length + 1];
  // Copied by the held length, not up to a terminator, so `from` must have at least that many
  // bytes; the terminator is added afterwards.
  std::memcpy(text, from, length);
  text[length] = '\0';
  MemberOf<char*>(copy, f.at) = text;
  SetCount(copy, f.count, static_cast<int>(length));
}

bool SameList(const Field& f, const void* a, const void* b) {
  const void* rowsA = LoadPointer(a, f.at);
  const void* rowsB = LoadPointer(b, f.at);
  // Capped counts are compared, so a null array equals an empty list whatever count is stored
  // beside it.
  const int count = WrittenCount(f, a, rowsA);
  if (count != WrittenCount(f, b, rowsB)) return false;
  if (f.kind == Kind::kIdList)
    return std::equal(static_cast<const int32_t*>(rowsA), static_cast<const int32_t*>(rowsA) + count,
                      static_cast<const int32_t*>(rowsB));
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * f.rowRecord->size;
    if (!SameContent(*f.rowRecord, static_cast<const char*>(rowsA) + at, static_cast<const char*>(rowsB) + at))
      return false;
  }
  return true;
}

}  // namespace

// Overwrites the record without freeing anything, so it is for new memory or after ReleaseRecord;
// used on a record that holds lists it would leak them.
void InitRecord(const RecordDesc& desc, void* record) {
  std::memset(record, 0, desc.size);
  if (!desc.hasDefaults) return;
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    // Defaults of 0 need no work after the memset.
    if (IsNumber(f) && f.defaultValue != 0) SetNumber(f, record, f.defaultValue);
  }
}

void ReleaseRecord(const RecordDesc& desc, void* record) {
  // This shortcut skips the wiping as well as the freeing, so ownsNothing may be set only for a
  // table without lists, owned texts and secrets.
  if (desc.ownsNothing) return;
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (f.IsList()) FreeList(f, record);
    if (f.kind == Kind::kOwnedText) FreeOwnedText(f, record);
    if (f.secret) WipeBytes(&MemberOf<char>(record, f.at), f.at.size);
  }
}

// The release has to come first, as InitRecord zeroes the pointers it needs. The record ends with
// its default values and can be used again.
void FreeRecord(const RecordDesc& desc, void* record) {
  ReleaseRecord(desc, record);
  InitRecord(desc, record);
}

// Members whose attribute is missing keep what they held, while a readable list is always
// replaced. Callers that want a fresh record initialise it first.
void ReadRecord(const RecordDesc& desc, const TiXmlElement* element, void* record) {
  if (!element || desc.fieldCount == 0) return;
  // One pass over the element's attributes. Each is looked up from the field after the
  // last one found, so attributes that stand in table order are found at the first try.
  size_t next = 0;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
    if (const Field* f = FindReadableAttribute(desc, a->NameTStr(), next)) ReadAttribute(*f, a->Value(), record);
  if (desc.hasChildAttributes) ReadChildAttributes(desc, element, record);
  if (!desc.hasLists) return;
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (!f.readable) continue;
    if (f.kind == Kind::kIdList) ReadIdList(f, element, record);
    if (f.kind == Kind::kRecordList) ReadRecordList(f, element, record);
  }
}

namespace {

// The writer of a record whose lists fit.
void WriteFields(const RecordDesc& desc, const void* record, TiXmlElement& element) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    // Fields with `in` are written by ListElement and columns by WriteIdList; writing them here
    // too would put them on the record's own element.
    if (!f.writable || f.in || f.column) continue;  // written with their list
    switch (f.kind) {
      case Kind::kIdList: WriteIdList(desc, f, record, element); break;
      case Kind::kRecordList: WriteRecordList(desc, f, record, element); break;
      default: WriteAttribute(f, record, element);
    }
  }
}

TiXmlElement* NewElementOf(const RecordDesc& desc, const void* record) {
  auto* element = new TiXmlElement(desc.element);
  WriteFields(desc, record, *element);
  return element;
}

const void* RecordAt(const RecordDesc& desc, const void* records, size_t i) {
  return static_cast<const char*>(records) + i * desc.size;
}

}  // namespace

// Looks only at writable lists, so a caller that writes a held list by other means must check that
// list itself.
bool ListsFit(const RecordDesc& desc, const void* record) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (f.writable && f.IsList() && !ListFits(f, record)) return false;
  }
  return true;
}

bool WriteRecord(const RecordDesc& desc, const void* record, TiXmlElement& element) {
  // Checked before the first attribute is set, so on false the element is unchanged.
  if (!ListsFit(desc, record)) return false;
  WriteFields(desc, record, element);
  return true;
}

TiXmlElement* NewRecordElement(const RecordDesc& desc, const void* record) {
  // The caller owns the new element until it links it into a document; null means a list does not
  // fit and nothing was allocated.
  return ListsFit(desc, record) ? NewElementOf(desc, record) : nullptr;
}

namespace {

// A secret text of the record's own element (a password).
bool IsWrittenSecret(const Field& f) { return f.secret && f.kind == Kind::kText && f.writable && !f.in && !f.column; }

std::string PrintRecordDocument(const RecordDesc& desc, const void* record) {
  TiXmlElement* element = NewRecordElement(desc, record);
  if (!element) return {};
  TiXmlDocument doc;
  StartDocument(doc);
  doc.LinkEndChild(element);
  return Print(doc);
}

}  // namespace

std::string BuildRecordDocument(const RecordDesc& desc, const void* record) {
  if (!record) return {};
  const Field* const end = desc.fields + desc.fieldCount;
  // Without such a field there is nothing to hide, and the record is printed directly without a
  // copy.
  if (std::none_of(desc.fields, end, IsWrittenSecret)) return PrintRecordDocument(desc, record);
  // The document is made from a copy whose secrets are placeholders; they are put into
  // the printed text alone, which then holds them for its owner to wipe.
  VQWipedBuffer shown(desc.size);
  // The copy is shallow: its list pointers are those of the record. It is only read for printing
  // and must not go through ReleaseRecord, which would free the caller's lists.
  std::memcpy(shown.Data(), record, desc.size);
  for (const Field* f = desc.fields; f != end; ++f) {
    if (!IsWrittenSecret(*f)) continue;
    char* text = &MemberOf<char>(shown.Data(), f->at);
    // The length is taken before the bytes are cleared. A text of 5 characters in a 32-byte member
    // becomes 5 placeholders and 27 zeros, and an empty one stays empty.
    const size_t length = strnlen(text, f->at.size);
    std::memset(text, 0, f->at.size);
    std::memset(text, kSecretPlaceholder, length);
  }
  std::string printed = PrintRecordDocument(desc, shown.Data());
  if (printed.empty()) return printed;  // a list that does not fit: nothing is written
  for (const Field* f = desc.fields; f != end; ++f) {
    if (!IsWrittenSecret(*f)) continue;
    // The real text comes from the caller's record, as the copy now holds only placeholders.
    const char* text = &MemberOf<char>(record, f->at);
    PutSecretAttribute(&printed, f->name, text, strnlen(text, f->at.size));
  }
  return printed;
}

std::string BuildListDocument(const RecordDesc& desc, const char* list, const void* records, size_t count) {
  // The size is compared unsigned first, so a huge count cannot turn negative in the cast and slip
  // past the second check.
  if (count > size_t{kMaxRows} || !FitsWrittenList(records, static_cast<long long>(count), kMaxRows)) return {};
  // All records are checked before the first is written: one that does not fit makes the whole
  // list empty rather than shorter.
  for (size_t i = 0; i < count; ++i)
    if (!ListsFit(desc, RecordAt(desc, records, i))) return {};
  TiXmlDocument doc;
  StartDocument(doc);
  auto* element = new TiXmlElement(list);
  doc.LinkEndChild(element);
  for (size_t i = 0; i < count; ++i) element->LinkEndChild(NewElementOf(desc, RecordAt(desc, records, i)));
  return Print(doc);
}

// `to` must already be an initialised record, because its old lists and texts are freed. If an
// allocation throws, `to` is still as it was.
void CopyRecord(const RecordDesc& desc, void* to, const void* from) {
  if (to == from) return;
  // The copy is made whole before `to` is freed, so a source that shares a list with the
  // target still reads what it held.
  std::unique_ptr<char[]> copy(new char[desc.size]);
  std::memcpy(copy.get(), from, desc.size);
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (f.IsList() || f.kind == Kind::kOwnedText) {
      // The copied bytes still hold the source's pointers. They are cleared for all fields before
      // the try, so that a failure part of the way frees only what the copy itself owns.
      StorePointer(copy.get(), f.at, nullptr);
      SetCount(copy.get(), f.count, 0);
    }
  }
  try {
    for (size_t i = 0; i < desc.fieldCount; ++i) {
      const Field& f = desc.fields[i];
      if (f.IsList()) CopyList(f, from, copy.get());
      if (f.kind == Kind::kOwnedText) CopyOwnedText(f, from, copy.get());
    }
  } catch (...) {
    FreeRecord(desc, copy.get());
    throw;
  }
  FreeRecord(desc, to);
  // The byte copy hands the lists over to `to`; the buffer then frees only its own bytes, which
  // are wiped because they may include a secret text.
  std::memcpy(to, copy.get(), desc.size);
  WipeBytes(copy.get(), desc.size);
}

bool SameContent(const RecordDesc& desc, const void* a, const void* b) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    // Identity fields do not count, so two records that differ only in those are the same.
    if (f.identity) continue;
    bool same = true;
    switch (f.kind) {
      // The comparison stops at the terminator, so leftover bytes behind it do not matter, and at
      // the member's size for a text that fills it.
      case Kind::kText: same = std::strncmp(&MemberOf<char>(a, f.at), &MemberOf<char>(b, f.at), f.at.size) == 0; break;
      case Kind::kIdList:
      case Kind::kRecordList: same = SameList(f, a, b); break;
      case Kind::kWideInt64: same = MemberOf<int64_t>(a, f.at) == MemberOf<int64_t>(b, f.at); break;
      default: same = NumberOf(f, a) == NumberOf(f, b);
    }
    if (!same) return false;
  }
  return true;
}

// Applies one name to every row, unlike CountRowsOf, where later rows may have any name.
int CountRows(const TiXmlNode* list, const char* row) {
  int count = 0;
  for (const TiXmlElement* e = FirstRow(list, row); e; e = NextRow(e, row)) ++count;
  return count;
}

namespace {

// The first row from `node` on, itself included. The siblings are walked here rather than
// through TinyXML's named lookups, which take a call for each node and measure `row` at
// every sibling.
const TiXmlElement* RowFrom(const TiXmlNode* node, const char* row) {
  const size_t length = row ? std::strlen(row) : 0;
  // Comments and text between the rows are passed over, and the type check is what makes the cast
  // below valid.
  for (; node; node = node->NextSibling())
    if (node->Type() == TiXmlNode::TINYXML_ELEMENT && (!row || IsNamed(node->ValueStr(), row, length)))
      return static_cast<const TiXmlElement*>(node);
  return nullptr;
}

}  // namespace

const TiXmlElement* FirstRow(const TiXmlNode* list, const char* row) {
  // A null list gives no row, so the result of a lookup that found nothing can be passed straight
  // in.
  return list ? RowFrom(list->FirstChild(), row) : nullptr;
}

// Continues after `previous` among its siblings, so that row must still be in its document when
// the next one is asked for.
const TiXmlElement* NextRow(const TiXmlElement* previous, const char* row) {
  return previous ? RowFrom(previous->NextSibling(), row) : nullptr;
}

}  // namespace xml
