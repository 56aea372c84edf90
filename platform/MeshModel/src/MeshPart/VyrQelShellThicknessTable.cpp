// The thickness and offset of a shell part's elements, element by element.
#include "VyrQelShellThicknessTable.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrQelShellThicknessTable, VyrIQelThicknessAndOffsetAccess);
VYR_REGISTER_BOA(VyrIQelThicknessAndOffsetAccess, VyrQelShellThicknessTable);

VyrQelShellThicknessTable::VyrQelShellThicknessTable() = default;

VyrQelShellThicknessTable::~VyrQelShellThicknessTable() = default;

void VyrQelShellThicknessTable::SetElement(int elementNumber, double thickness, double offset)
{
  _elements[elementNumber] = Values{thickness, offset};
}

void VyrQelShellThicknessTable::Clear() { _elements.clear(); }

HRESULT VyrQelShellThicknessTable::GetThickness(int elementNumber, double& thickness)
{
  const auto found = _elements.find(elementNumber);
  if (found == _elements.end())
    return E_FAIL;  // no value of its own: the part's default applies
  thickness = found->second.thickness;
  return S_OK;
}

HRESULT VyrQelShellThicknessTable::GetOffset(int elementNumber, double& offset)
{
  const auto found = _elements.find(elementNumber);
  if (found == _elements.end())
    return E_FAIL;
  offset = found->second.offset;
  return S_OK;
}
