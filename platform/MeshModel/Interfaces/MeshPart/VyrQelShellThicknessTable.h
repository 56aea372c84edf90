// A representation manager for shell mesh parts that answers their thickness and offset element by
// element: what the host sets on a part, as its "RepManager" component. An element it holds no value
// for has none, so that the part's default applies; a part without per-element data answers none
// for every element.
#pragma once

#include "VyrIQelThicknessAndOffsetAccess.h"

#include <map>

class VyrQelShellThicknessTable : public VyrIQelThicknessAndOffsetAccess
{
  VYR_DECLARE_CLASS(VyrQelShellThicknessTable)

public:
  VyrQelShellThicknessTable();
  ~VyrQelShellThicknessTable() override;

  // The element's thickness in metres and its offset as a fraction of it.
  void SetElement(int elementNumber, double thickness, double offset);
  void Clear();

  HRESULT GetThickness(int elementNumber, double& thickness) override;
  HRESULT GetOffset(int elementNumber, double& offset) override;

private:
  struct Values
  {
    double thickness = 0.0;
    double offset = 0.0;
  };
  std::map<int, Values> _elements;
};
