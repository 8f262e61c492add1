// What the record tables leave to a record's own reader: lists of which only some rows
// are kept (a region without a key or a name, an external without an id), stopping at a
// cap, and the step that runs such a reader after the table has read an element.
//
// A walk of kept rows starts at the row element `first` and goes through every element after it,
// whatever its name. The arrays are new[] arrays, value-initialised, and null when no row
// is kept, so the record tables free them with the record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <tinyxml.h>

#include "managers/record_xml.h"

namespace xml {

// The attribute `attribute` of every row that has it, at most `cap` of them.
int32_t* ReadIdsOfRowsWith(const TiXmlElement* first, const char* attribute, int cap, int& count);

// Each row read through `rowDesc` (a table of plain fields, owning nothing) and kept when
// keep(element, row) is true, at most `cap` of them; the rows behind are not read.
template <class Row, class Keep>
Row* ReadKeptRows(const RecordDesc& rowDesc, const TiXmlElement* first, int cap, Keep keep, int& count) {
  std::vector<Row> kept;
  for (const TiXmlElement* e = first; e && static_cast<int>(kept.size()) < cap; e = e->NextSiblingElement()) {
    Row row;
    InitRecord(rowDesc, &row);
    ReadRecord(rowDesc, e, &row);
    if (keep(*e, row)) kept.push_back(row);
  }
  count = static_cast<int>(kept.size());
  if (kept.empty()) return nullptr;
  Row* rows = new Row[kept.size()]();
  std::copy(kept.begin(), kept.end(), rows);
  return rows;
}

// Records whose table leaves some of their members to the record's own reader
// readExtras(element, record), which runs after the table has read the element.

// Reads `element` into `record`, made new first.
template <class Record, class ReadExtras>
void ReadRecordWithExtras(const RecordDesc& desc, const TiXmlElement* element, Record& record, ReadExtras readExtras) {
  FreeRecord(desc, &record);
  ReadRecord(desc, element, &record);
  if (element) readExtras(element, record);
}

// One record per child element of `list` (ReadRows); an array never made for a null `list`.
template <class Record, class ReadExtras>
RecordArray<Record> ReadRowsWithExtras(const RecordDesc& desc, const TiXmlNode* list, ReadExtras readExtras) {
  RecordArray<Record> records = ReadRows<Record>(desc, list);
  const TiXmlElement* element = FirstRow(list, nullptr);
  for (Record& record : records) {
    readExtras(element, record);
    element = NextRow(element, nullptr);
  }
  return records;
}

}  // namespace xml
