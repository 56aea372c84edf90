// The cell records of the cell database: one per vertex, edge, face and volume, chained by kind in
// load order, found again from their host cell through an attribute key.
#pragma once

#include <cstdint>

#include "VyrQelBDTopoPages.h"
#include "VyrQelGeomType.h"

class VyrCell;
struct Medus;
struct Mfcus;
struct Mvtus;

// A cell record.
struct Attrb
{
  std::int32_t number;
  Attrb* next;              // the next record of the same kind, in load order
  std::uint32_t typeFlags;  // bits 0-5: VyrQelGeomType; bits 6-15: flags 0 to 9
  void* firstUse;           // vertex: Mvtus; edge: Medus; face: Mfcus; volume: its first face use
  std::int32_t count;       // face: boundary loops met while loading
  VyrCell* cell;
  void* geometry;           // vertex: point; edge: curve; face: surface; volume: its geometry
  void* block;              // edge or face block; vertex: counter of suppressed edges
  Attrb* owner;             // an isolated vertex's containing cell
};

class VyrQelBDTopoAttrb : public VyrQelBDTopoPages<Attrb>
{
public:
  // The record of the cell (found under the key or made), with the chain to extend; found tells
  // whether it existed.
  Attrb* AddCell(VyrCell* cell, std::uint32_t type, Attrb*& first, Attrb*& last, int& found);
  Attrb* LocateCell(VyrCell* cell) const;
  void DeleteCellAttribute(VyrCell* cell) const;
  // Draws the key / removes it from the cell of every record that still has one.
  void InitLoading();
  void EndLoading();
  static std::uint32_t GetGeomType(const Attrb* record);
  // Replaces the whole type word: the flags are cleared.
  static void SetGeomType(Attrb* record, std::uint32_t type);
  static int GetFlag(const Attrb* record, int flag);
  static void SetFlag(Attrb* record, int flag);
  static void ResetFlag(Attrb* record, int flag);
  int GetKey() const { return _key; }

private:
  std::int32_t _key = 0;
};
