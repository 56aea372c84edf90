// The recognised fillets of one topology, held by its algorithm layer: recognition, count and
// removal of the fillets that touch given faces.
#pragma once

#include "VyrResult.h"

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopFillet;
class VyrQelTopManagerAlgorithms;
class VyrQelTopShape;

class VyrQelTopFilletManager
{
public:
  explicit VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFilletManager();
  VyrQelTopFilletManager(const VyrQelTopFilletManager&) = delete;
  VyrQelTopFilletManager& operator=(const VyrQelTopFilletManager&) = delete;

  HRESULT Initialize();
  // mode 0 for streams older than format 3 or version-0 records, 1 otherwise.
  HRESULT Compute(int mode);
  // Entries of the fillet table, those of removed fillets included.
  int GetNbFillets() const;
  // Fillets present in the table.
  int GetNumberOfFillets() const;
  // Removes the fillets that touch the faces; count receives their number.
  HRESULT RemoveFrom(const VyrQelListOfTopologicalObject& faces, int& count);
  // The boundary edges of every fillet, each with its fillet's largest angle (radians): two arrays
  // from malloc that the caller frees, null with count 0 when there is none.
  HRESULT GetAllFilletBoundaryEdges(VyrQelTopEdge**& edges, int& count, double*& angles, int mode);
  // The table of all fillets (the manager's), null when there is none.
  VyrQelHashPTab* GetAllFillets(int& count) const;
  // The fillet that holds the face, or null.
  VyrQelTopFillet* GetFilletFromFace(const VyrQelTopFace* face) const;
  // The fillet shape that holds the face (null when none).
  HRESULT GetShapeFromFace(const VyrQelTopFace* face, VyrQelTopShape*& shape) const;
  // The fillet measures of the stretch [from, to] of an edge use: the two fractions of the stretch
  // (0 to 1) and three (minimum, maximum, mean) triples of the fillet's measures along it. Negative
  // on failure.
  HRESULT GetFilletProperties(VyrQelTopEdgeUse* use, double from, double to, double& fraction1,
                              double& fraction2, double first[3], double second[3], double third[3],
                              double& value) const;

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  int _NumberOfFillets = 0;
};
