/*
 * Gives each cell one numbered record and finds it again through an attribute stored on the cell
 * under a key. InitLoading draws that key, so it comes before AddCell and LocateCell; EndLoading
 * walks the records and takes the attributes off their cells again. A record's type and its ten
 * flags share one word, typeFlags: bits 0 to 5 hold the type and bits 6 to 15 the flags.
 */
#include "VyrQelBDTopoAttrb.h"

#include "VyrCell.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrQelBDTopoRequire.h"

namespace
{
constexpr std::uint32_t kTypeMask = 0x3F;
constexpr int kFlagShift = 6;
constexpr int kNumberOfFlags = 10;

bool IsFlag(int flag) { return flag >= 0 && flag < kNumberOfFlags; }
}  // namespace

Attrb* VyrQelBDTopoAttrb::AddCell(VyrCell* cell, std::uint32_t type, Attrb*& first, Attrb*& last, int& found)
{
  VYR_QEL_BD_REQUIRE(cell, "Cell");
  // A cell added twice keeps its first record: its type and its place in the chain do not change.
  if (Attrb* existing = LocateCell(cell))
  {
    found = 1;
    return existing;
  }
  found = 0;
  Attrb* record = GetNew();
  VYR_QEL_BD_REQUIRE(record, "attrb");
  // The record's address hangs on the cell, which is how a cell finds its record again.
  cell->SetAttributeValue(_key, record);
  if (last)
    last->next = record;
  else
    first = record;
  last = record;

  // Taken after GetNew, so the number is the size with this record counted in, the same 1-based
  // index that GetInfo takes.
  record->number = GetSize();
  record->next = nullptr;
  record->typeFlags = type & kTypeMask;
  record->firstUse = nullptr;
  record->count = 0;
  record->cell = cell;
  record->geometry = nullptr;
  record->block = nullptr;
  record->owner = nullptr;
  return record;
}

Attrb* VyrQelBDTopoAttrb::LocateCell(VyrCell* cell) const
{
  VYR_QEL_BD_REQUIRE(cell, "Cell");
  Attrb* record = nullptr;
  return cell->GetAttributeValue(_key, record) ? record : nullptr;
}

void VyrQelBDTopoAttrb::DeleteCellAttribute(VyrCell* cell) const
{
  if (cell)
    cell->RemoveAttribute(_key);
}

void VyrQelBDTopoAttrb::InitLoading() { _key = VyrGiveUniqueAttributeKey(); }

void VyrQelBDTopoAttrb::EndLoading()
{
  for (std::int32_t n = 1; n <= GetSize(); ++n)
  {
    const Attrb* record = GetInfo(n);
    if (record->cell)
      record->cell->RemoveAttribute(_key);
  }
}

std::uint32_t VyrQelBDTopoAttrb::GetGeomType(const Attrb* record)
{
  return record ? record->typeFlags & kTypeMask : 0;
}

void VyrQelBDTopoAttrb::SetGeomType(Attrb* record, std::uint32_t type)
{
  if (record)
    record->typeFlags = type & kTypeMask;
}

int VyrQelBDTopoAttrb::GetFlag(const Attrb* record, int flag)
{
  if (!record || !IsFlag(flag))
    return 0;
  // Flag 0 sits at bit 6 and flag 9 at bit 15, so flag 2 is read by shifting 8 places.
  return (record->typeFlags >> (flag + kFlagShift)) & 1u;
}

void VyrQelBDTopoAttrb::SetFlag(Attrb* record, int flag)
{
  if (record && IsFlag(flag))
    record->typeFlags |= 1u << (flag + kFlagShift);
}

void VyrQelBDTopoAttrb::ResetFlag(Attrb* record, int flag)
{
  if (record && IsFlag(flag))
    record->typeFlags &= ~(1u << (flag + kFlagShift));
}
