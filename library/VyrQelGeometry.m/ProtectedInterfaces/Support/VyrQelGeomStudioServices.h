// What the support and the polygon-mesh services ask of a studio, which lies above the geometry: the
// element faces behind the faces of a surface studio, and the polyhedral cells of a mesh part whose
// shared edges and faces a studio of its elements finds. The studio implements it and registers its
// implementation when the library loads, so that the geometry includes nothing of the modules above.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrMapOfIntToInt;
class VyrPolyBody;
class VyrQelFace;
class VyrQelGeometricalEngine;
class VyrQelHashITab;
struct VyrQelPolySupport;

class VyrQelGeomStudioServices
{
public:
  // Makes the surface and the lines of one element face for the polyhedral body.
  using FaceRecordMaker = HRESULT (*)(VyrQelGeometricalEngine* engine, VyrQelPolySupport& record);

  virtual ~VyrQelGeomStudioServices() = default;

  // The registered services; null until the studio is loaded.
  static const VyrQelGeomStudioServices* Get();
  // Makes services the registered ones; the caller keeps them alive for the process.
  static void Register(const VyrQelGeomStudioServices* services);

  // The dimension of the studio's mesh.
  virtual int GetDimension(VyrIQelStudio* studio) const = 0;
  // The element face (element, local face number) behind each face of the studio, in the order of
  // its partitions and of their faces; a face that names no element is left out. `nodeCapacity`
  // receives the number of the studio's nodes. E_FAIL when the studio has no face.
  virtual HRESULT GetElementFaces(VyrIQelStudio* studio, std::vector<VyrQelFace>& faces,
                                  int& nodeCapacity) const = 0;
  // Fills `body` with the vertices, edges, faces and volumes of the elements of the part (those of
  // `elementFilter` only, when given), shared where the elements share them, and the maps between
  // the body's vertices and the part's nodes, when given. `makeRecord` makes the surface of each
  // element face. The body is not checked.
  virtual HRESULT FillPolyBody(VyrIQelMeshPart* part, VyrPolyBody* body, VyrMapOfIntToInt* vertexToNode,
                               VyrMapOfIntToInt* nodeToVertex, VyrQelHashITab* elementFilter,
                               FaceRecordMaker makeRecord) const = 0;
};
