// The base of the geometry check results: their attributes, their unlinking from the operator's
// list and the box of their faces ("ArrayOfFaces"), computed on the first request.
#pragma once

#include "VyrQelGeomChkResult.h"

#include <memory>

class VyrQelGeomChkAttribute;
class VyrQelGeomDBManager;

class VyrQelGeomChkAttributedResult : public VyrQelGeomChkResult
{
public:
  VyrQelGeomChkAttributedResult(VyrQelGeomChkResult* next, VyrQelGeomChkOperator* owner);

  HRESULT Detach() override;
  // Adds into `box` the boxes of the entities of "ArrayOfVertices", "ArrayOfEdges" and "ArrayOfFaces".
  HRESULT GetBoundingBox(VyrMathBox& box) override;
  HRESULT GetArrayAttribute(const VyrUnicodeString& name, VyrQelArrayOfPtr*& array) override;
  HRESULT GetPointerAttribute(const VyrUnicodeString& name, void*& pointer) override;
  HRESULT GetDoubleAttribute(const VyrUnicodeString& name, double& value) override;
  HRESULT GetIntAttribute(const VyrUnicodeString& name, int& value) override;

  // Any name is accepted: the first record of the name is reused when its type matches, else a new
  // one is made.
  HRESULT SetIntAttribute(const VyrUnicodeString& name, int value);
  HRESULT SetDoubleAttribute(const VyrUnicodeString& name, double value);
  HRESULT SetPointerAttribute(const VyrUnicodeString& name, void* pointer);
  HRESULT SetArrayAttribute(const VyrUnicodeString& name, const VyrQelArrayOfPtr* array, int replace);

  // The union of the boxes of the faces (empty boxes left out); null without "ArrayOfFaces".
  const VyrMathBox* GetFacesBox();
  // Its largest extent and its volume; -1 without box.
  double GetFacesBoxSize();
  double GetFacesBoxVolume();

protected:
  ~VyrQelGeomChkAttributedResult() override;
  // The manager of the operator's facade; null once detached.
  VyrQelGeomDBManager* GetManager() const;

private:
  std::unique_ptr<VyrMathBox> _facesBox;
  VyrQelGeomChkAttribute* _attributes = nullptr;
};
