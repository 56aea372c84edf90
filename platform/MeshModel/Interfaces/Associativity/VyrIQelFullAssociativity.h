// The full associativity of a mesh: for groups of entities, every geometry that they cover, written
// record by record.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrTie.h"

class VyrCell;
class VyrQelFEEntities;
class VyrQelPath;

extern const IID IID_VyrIQelFullAssociativity;

class VyrIQelFullAssociativity : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelFullAssociativity)

public:
  // One record: the entities (one set) cover the `count` geometries (path i, cell i).
  // E_INVALIDARG without entities, or with a count and null arrays.
  virtual HRESULT Write(VyrQelFEEntities* entities, int count, VyrQelPath* const* paths,
                        VyrCell* const* cells) = 0;

  virtual int GetNumberOfRecords() const = 0;
  // The record `index` (0-based): its entities and geometries; no reference is added.
  virtual HRESULT GetRecord(int index, VyrQelFEEntities*& entities, int& count, VyrQelPath* const*& paths,
                            VyrCell* const*& cells) const = 0;
  virtual HRESULT RemoveAll() = 0;
};

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelFullAssociativity, Class> : public VyrTieBase<VyrIQelFullAssociativity, Class>
{
public:
  HRESULT Write(VyrQelFEEntities* entities, int count, VyrQelPath* const* paths,
                VyrCell* const* cells) override
  {
    return this->Target()->Write(entities, count, paths, cells);
  }
  int GetNumberOfRecords() const override { return this->Target()->GetNumberOfRecords(); }
  HRESULT GetRecord(int index, VyrQelFEEntities*& entities, int& count, VyrQelPath* const*& paths,
                    VyrCell* const*& cells) const override
  {
    return this->Target()->GetRecord(index, entities, count, paths, cells);
  }
  HRESULT RemoveAll() override { return this->Target()->RemoveAll(); }
};
