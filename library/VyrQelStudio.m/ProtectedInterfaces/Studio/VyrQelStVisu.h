// The visualisation hook a viewer hands to a studio (`SetVisu`). The library holds no
// implementation: without a hook nothing is shown. The operations keep the viewer's order; those
// without a name in it are called by nobody here but take their places.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelStPartition;
class VyrQelStObject;
class VyrUnicodeString;

extern const IID IID_VyrQelStVisu;

class VyrQelStVisu : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrQelStVisu)

public:
  virtual HRESULT ShowEntity(void* entity, int colour) = 0;
  virtual HRESULT ShowEntities(void* entities, int colour) = 0;
  virtual HRESULT EraseEntity(void* entity) = 0;
  virtual HRESULT EraseAll() = 0;
  virtual HRESULT ShowEntityColoured(void* entity, int colour) = 0;
  virtual HRESULT ShowEntityFlagged(void* entity, int a, int b) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT ShowPoint(const double point[3], int colour) = 0;
  virtual HRESULT ShowLine(const double from[3], const double to[3], int colour) = 0;
  virtual HRESULT ShowObject(VyrQelStObject* object, int colour, int number, int a, int b) = 0;
  virtual HRESULT ShowPartition(VyrIQelStPartition* partition, int colour, int flag) = 0;
  virtual HRESULT EraseObject(VyrQelStObject* object) = 0;
  virtual HRESULT ErasePartition(VyrIQelStPartition* partition) = 0;
  virtual HRESULT StudioRemoved() = 0;
  virtual HRESULT ObjectModified(VyrQelStObject* object, int flag) = 0;
  // Past the viewer's fifteen operations:
  // Hides a shown object before it is shown again; a viewer without layers erases it.
  virtual HRESULT HideObject(VyrQelStObject* object) { return EraseObject(object); }
  // A text shown at a point, such as the meshing method of a domain at its centre.
  virtual HRESULT ShowText(const double point[3], const VyrUnicodeString& text, int colour) = 0;
};

using VyrQelStVisu_var = VyrHandle<VyrQelStVisu>;
