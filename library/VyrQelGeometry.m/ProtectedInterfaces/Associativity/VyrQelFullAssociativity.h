// Finds the faces and edges of the geometry that lie under a finished element or edge, so that the
// element can be associated with them: "FullGeometry" when the whole object lies on them,
// "PartialGeometry" when part of it does, "NoGeometry" otherwise.
//
// One object serves a whole export: Initialize once, then per partition SetGeometry (and SetVerbose),
// then per object SetObject and GetGeometries. The probe point and its copy are moved by the steps.
#pragma once

#include "VyrMathBox.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include "VyrListPtrVyrCell.h"

class VyrQelListOfPath;
class VyrQelPointOnSupport;
class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTessGeometry;
class VyrQelTessSupport;

// How much of an object lies on the geometry.
enum class VyrQelAssociativityStatus : int
{
  NoGeometry = 0,
  PartialGeometry = 1,
  FullGeometry = 2,
};

class VyrQelFullAssociativity
{
public:
  VyrQelFullAssociativity();
  virtual ~VyrQelFullAssociativity();

  VyrQelFullAssociativity(const VyrQelFullAssociativity&) = delete;
  VyrQelFullAssociativity& operator=(const VyrQelFullAssociativity&) = delete;

  // Makes every face of the support current.
  virtual HRESULT Initialize(VyrQelTessSupport* support, double meshSize);
  HRESULT SetGeometry(VyrQelTessGeometry* geometry, int dimension, VyrQelPointOnSupport* probe);
  // At most 8 nodes; 4 side curves (or null) and their flags (bit 0: the side lies on its curve).
  HRESULT SetObject(int nodeCount, VyrQelPointOnSupport** nodes, VyrQelTessCurve** sideCurves,
                    int* sideFlags);
  void SetVerbose() { _verbose = 1; }
  bool ComputeFullAssociativity() const { return _support != nullptr; }
  // status is a VyrQelAssociativityStatus value.
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells, int& count, int& status);

private:
  struct Search;

  void ResetObject();
  void ClearGeometry();
  HRESULT ComputeFEObject();
  HRESULT ComputeObjectBox();
  // The corners of piece i of the object.
  HRESULT GetFEObjectAt(int i, int& count, double points[4][3]) const;
  int NumberOfCorners() const;
  HRESULT AddGeometries(VyrQelPointOnSupport* point, const void* geometry, int step, Search& search);
  HRESULT AddGeometriesFrom1DFEObject(Search& search);
  HRESULT AddGeometriesFrom2DFEObject(Search& search);
  HRESULT AddGeometriesFromOwners(VyrQelTessCurve* curve, double w1, double w2, VyrQelPointOnSupport* point,
                                  int step, Search& search);
  HRESULT AddGeometriesFrom2DFEObjectCenter(VyrQelPointOnSupport* point, double tolerance, Search& search);
  bool IsCovered(VyrQelPointOnSupport* point, VyrQelTessFace* face, double tolerance) const;

  VyrQelTessFace** _faces = nullptr;
  VyrQelTessCurve** _curves = nullptr;
  VyrQelTessGeometry* _geometry = nullptr;
  VyrQelPointOnSupport* _probe = nullptr;
  VyrQelPointOnSupport* _work = nullptr;
  VyrQelPointOnSupport* _nodes[8] = {};
  VyrQelTessCurve* _sideCurves[4] = {};
  int _sideFlags[4] = {};
  double _coordinates[8][3] = {};
  double _center[3];
  double _normal[3];
  double _longestSide;
  double _meshSize = 0.0;
  VyrQelTessSupport* _support = nullptr;
  VyrRawColldouble _abscissas;
  VyrMathBox _box;
  int _subObjects[18];
  int _supportKind = -1;
  int _dimension = 0;
  int _numberOfFaces = 0;
  int _numberOfCurves = 0;
  int _numberOfNodes = 0;
  int _numberOfSubObjects = 0;
  int _verbose = 0;
};
