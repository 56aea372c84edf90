// Topological questions on faces (VyrPvqCreateTopologicalOperator): where a surface parameter lies
// against a face.
#pragma once

class VyrBody;
class VyrFace;
class VyrGeoFactory;
class VyrSurParam;
class VyrTopData;

enum VyrTopPosition : int {
  VyrTopPositionInside = 0,
  VyrTopPositionOutside = 1,
  VyrTopPositionOnBoundary = 2,
};

class VyrPvqTopologicalOperator
{
public:
  // Where the point of the face's surface at `parameter` lies: inside the face, outside it, or on
  // its boundary within the resolution. Outside for a null face or one without surface.
  VyrTopPosition GetPosition(const VyrFace* face, const VyrSurParam& parameter) const;
};

// The caller deletes the operator. The data and the body may be null.
VyrPvqTopologicalOperator* VyrPvqCreateTopologicalOperator(VyrGeoFactory* factory, VyrTopData* data,
                                                           VyrBody* body);
