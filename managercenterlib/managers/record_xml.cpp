#include "managers/record_xml.h"

#include <algorithm>
#include <cstring>

#include "xml/xml_util.h"
#include "net/text_int.h"
#include "net/wipe.h"

namespace xml {
namespace {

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
    default: return 0;
  }
}

void SetNumber(const Field& f, void* record, int value) {
  switch (f.kind) {
    case Kind::kInt: MemberOf<int32_t>(record, f.at) = value; break;
    case Kind::kFlag: MemberOf<uint8_t>(record, f.at) = value != 0 ? 1 : 0; break;
    case Kind::kUInt16: MemberOf<uint16_t>(record, f.at) = static_cast<uint16_t>(value); break;
    default: break;
  }
}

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

bool IsNumber(const Field& f) {
  return f.kind == Kind::kInt || f.kind == Kind::kFlag || f.kind == Kind::kUInt16;
}

void ReadAttribute(const Field& f, const char* text, void* record) {
  if (f.kind == Kind::kText) {
    CopyBounded(&MemberOf<char>(record, f.at), f.capacity, text);
    return;
  }
  int value = f.convert ? f.convert(text) : TextToInt(text);
  if (f.kind == Kind::kInt) value = std::clamp(value, f.low, f.high);
  SetNumber(f, record, value);
}

// How many entries of a list the writer takes: none without an array, at most the cap.
int WrittenCount(const Field& f, const void* record, const void* rows) {
  if (!rows) return 0;
  return std::clamp(MemberOf<int32_t>(record, f.count), 0, f.maxCount);
}

const char* RowName(const Field& f) { return f.anyRowName ? nullptr : f.row; }

void FreeList(const Field& f, void* record) {
  if (f.kind == Kind::kIdList) {
    delete[] MemberOf<int32_t*>(record, f.at);
  } else if (void* rows = LoadPointer(record, f.at)) {
    const int count = std::max(MemberOf<int32_t>(record, f.count), 0);
    for (int i = 0; i < count; ++i)
      ReleaseRecord(*f.rowRecord, static_cast<char*>(rows) + static_cast<size_t>(i) * f.rowRecord->size);
    f.deleteRows(rows);
  }
  StorePointer(record, f.at, nullptr);
  MemberOf<int32_t>(record, f.count) = 0;
}

void ReadIdList(const Field& f, const TiXmlElement* element, void* record) {
  FreeList(f, record);
  const TiXmlNode* list = f.name ? FirstChild(element, f.name) : element;
  const int count = std::min(CountRows(list, RowName(f)), f.maxCount);
  if (count <= 0) return;
  auto* ids = new int32_t[count]();  // a row without the attribute gives 0
  const TiXmlElement* row = FirstRow(list, RowName(f));
  for (int i = 0; i < count; ++i, row = NextRow(row, RowName(f))) ReadInt(row, f.rowAttribute, ids[i]);
  MemberOf<int32_t*>(record, f.at) = ids;
  MemberOf<int32_t>(record, f.count) = count;
}

void ReadRecordList(const Field& f, const TiXmlElement* element, void* record) {
  FreeList(f, record);
  const int count = std::min(CountRows(element, RowName(f)), f.maxCount);
  if (count <= 0) return;
  char* rows = static_cast<char*>(f.newRows(static_cast<size_t>(count)));
  const TiXmlElement* row = FirstRow(element, RowName(f));
  for (int i = 0; i < count; ++i, row = NextRow(row, RowName(f))) {
    void* entry = rows + static_cast<size_t>(i) * f.rowRecord->size;
    InitRecord(*f.rowRecord, entry);
    ReadRecord(*f.rowRecord, row, entry);
  }
  StorePointer(record, f.at, rows);
  MemberOf<int32_t>(record, f.count) = count;
}

void WriteIdList(const Field& f, const void* record, TiXmlElement& element) {
  TiXmlElement* list = &element;
  if (f.name) {
    list = new TiXmlElement(f.name);
    element.LinkEndChild(list);
  }
  const int32_t* ids = MemberOf<int32_t*>(record, f.at);
  const int count = WrittenCount(f, record, ids);
  for (int i = 0; i < count; ++i) {
    auto* row = new TiXmlElement(f.row);
    row->SetAttribute(f.rowAttribute, ids[i]);
    list->LinkEndChild(row);
  }
}

void WriteRecordList(const Field& f, const void* record, TiXmlElement& element) {
  const char* rows = static_cast<const char*>(LoadPointer(record, f.at));
  const int count = WrittenCount(f, record, rows);
  for (int i = 0; i < count; ++i) {
    auto* row = new TiXmlElement(f.row);
    WriteRecord(*f.rowRecord, rows + static_cast<size_t>(i) * f.rowRecord->size, *row);
    element.LinkEndChild(row);
  }
}

}  // namespace

void InitRecord(const RecordDesc& desc, void* record) {
  std::memset(record, 0, desc.size);
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (IsNumber(f) && f.defaultValue != 0) SetNumber(f, record, f.defaultValue);
  }
}

void ReleaseRecord(const RecordDesc& desc, void* record) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (f.kind == Kind::kIdList || f.kind == Kind::kRecordList) FreeList(f, record);
    if (f.secret) WipeBytes(&MemberOf<char>(record, f.at), f.at.size);
  }
}

void FreeRecord(const RecordDesc& desc, void* record) {
  ReleaseRecord(desc, record);
  InitRecord(desc, record);
}

void ReadRecord(const RecordDesc& desc, const TiXmlElement* element, void* record) {
  if (!element || desc.fieldCount == 0) return;
  // One pass over the element's attributes. Each is looked up from the field after the
  // last one found, so attributes that stand in table order are found at the first try.
  size_t next = 0;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const char* name = a->Name();
    for (size_t k = 0; k < desc.fieldCount; ++k) {
      const size_t i = (next + k) % desc.fieldCount;
      const Field& f = desc.fields[i];
      if (!f.readable || !f.IsAttribute() || std::strcmp(f.name, name) != 0) continue;
      ReadAttribute(f, a->Value(), record);
      next = i + 1;
      break;
    }
  }
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (!f.readable) continue;
    if (f.kind == Kind::kIdList) ReadIdList(f, element, record);
    if (f.kind == Kind::kRecordList) ReadRecordList(f, element, record);
  }
}

void WriteRecord(const RecordDesc& desc, const void* record, TiXmlElement& element) {
  for (size_t i = 0; i < desc.fieldCount; ++i) {
    const Field& f = desc.fields[i];
    if (!f.writable) continue;
    switch (f.kind) {
      case Kind::kIdList: WriteIdList(f, record, element); break;
      case Kind::kRecordList: WriteRecordList(f, record, element); break;
      case Kind::kText: SetTextAttribute(element, f.name, &MemberOf<char>(record, f.at), f.at.size); break;
      default: {
        const int value = NumberOf(f, record);
        if (!(f.hasUnwritten && value == f.unwritten)) element.SetAttribute(f.name, value);
      }
    }
  }
}

TiXmlElement* NewRecordElement(const RecordDesc& desc, const void* record) {
  auto* element = new TiXmlElement(desc.element);
  WriteRecord(desc, record, *element);
  return element;
}

std::string BuildRecordDocument(const RecordDesc& desc, const void* record) {
  if (!record) return {};
  TiXmlDocument doc;
  StartDocument(doc);
  doc.LinkEndChild(NewRecordElement(desc, record));
  return Print(doc);
}

int CountRows(const TiXmlNode* list, const char* row) {
  int count = 0;
  for (const TiXmlElement* e = FirstRow(list, row); e; e = NextRow(e, row)) ++count;
  return count;
}

const TiXmlElement* FirstRow(const TiXmlNode* list, const char* row) {
  if (!list) return nullptr;
  return row ? list->FirstChildElement(row) : list->FirstChildElement();
}

const TiXmlElement* NextRow(const TiXmlElement* previous, const char* row) {
  if (!previous) return nullptr;
  return row ? previous->NextSiblingElement(row) : previous->NextSiblingElement();
}

}  // namespace xml
