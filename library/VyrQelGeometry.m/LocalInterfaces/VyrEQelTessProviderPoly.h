// The tessellation provider of modeller and polyhedral bodies: it tessellates a body with the
// platform's tessellator and stores its faces (nodes, triangles, curvatures) and the per-face node
// lists of its edges into a support, turning faces over where the body needs it.
#pragma once

#include "VyrIQelTessProvider.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelHashPTab.h"
#include "VyrRawCollint.h"

class VyrEdge;
class VyrFace;
class VyrIPolyMesh;
class VyrPolySurfaceVertexLine;
class VyrPolyVertexLayer;
class VyrPvqTessBody;
class VyrQelTessFace;

class VyrEQelTessProviderPoly : public VyrIQelTessProvider
{
  VYR_DECLARE_CLASS(VyrEQelTessProviderPoly)

public:
  VyrEQelTessProviderPoly();
  ~VyrEQelTessProviderPoly() override;

  // Selects the cells and tessellates the body; announces the counts to the support.
  HRESULT Tessellate(VyrQelTessSupport* support, double sag, double step, double angle,
                     int curvatureOption) override;
  HRESULT StoreFaces() override;
  HRESULT StoreEdges() override;

private:
  HRESULT StoreFace(VyrFace* face, int orientation, VyrIPolyMesh* mesh, const VyrPolyVertexLayer* positions,
                    const VyrPolyVertexLayer* uvs, const VyrPolyVertexLayer* normals, VyrQelTessFace*& tessFace);
  HRESULT StoreFaceEdge(VyrQelTessFace* tessFace, VyrEdge* edge, VyrPolySurfaceVertexLine* vertexLine);

  VyrListPtrVyrCell _cells;
  VyrRawCollint _orientations;
  double _coefficients[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  VyrQelHashPTab _reversedFaces;
  VyrQelTessSupport* _support = nullptr;
  const VyrListPtrVyrCell* _selection = nullptr;
  VyrPvqTessBody* _body = nullptr;
  short _transformationType = 1;
  short _curvatureOption = 0;
  short _selectionMode = 0;
};
