// A contour of a face: its outer contour, an inner contour (a hole) or the contour of an edge
// inside the face (both uses of that edge).
//
// The face is the contour's first child; the contours of a face form a chain through the object's
// next and prev links, from the face's first contour to its last. Face contours are not chained by
// the manager. A contour may carry the shape analysis of the hole it bounds, which it owns.
#pragma once

#include "VyrQelTopContour.h"
#include "VyrMemoryPool.h"
#include "VyrQelTopStatusBits.h"

#include <cstdint>
#include <memory>

class VyrQelTop2DHoleProperties;

// Deletes the hole analysis of a face contour, where its class is known.
struct VyrQelTopHolePropertiesDeleter
{
  void operator()(VyrQelTop2DHoleProperties* properties) const;
};
class VyrQelTopFace;

// The kind of a face contour, given at creation.
enum class VyrQelTopFaceContourType : int
{
  Outer = 0,
  Inner = 1,
  InternalEdge = 2,
};

// The bits of the status word that are the face contour's own.
enum class VyrQelTopFaceContourStatus : std::uint32_t
{
  InternalContour = 0x200000,  // every type but the outer contour
  EdgeAR = 0x400000,  // the internal-edge contour
  HoleCleaned = 0x800000,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopFaceContourStatus);

class VyrQelTopFaceContour : public VyrQelTopContour
{
  VYR_DECLARE_CLASS(VyrQelTopFaceContour)
  VYR_DECLARE_POOL(VyrQelTopFaceContour)

public:
  // A new contour at the head of face's chain; null when it cannot be allocated.
  static VyrQelTopFaceContour* CreateContour(VyrQelTopManager* manager, VyrQelTopFace* face, int type);

  VyrQelTopFace* GetFace() const;
  // Puts the contour at the head (or the tail) of its face's chain.
  void Chain(unsigned char atHead);
  // Takes the contour out of its face's chain; its own links stay as they were.
  void Unchain();
  // Attaches the contour to a face made for a hole; other faces are refused and logged.
  void SetFace(VyrQelTopFace* face);

  int IsAnEdgeAR() const;
  unsigned char IsInternalHole() const;
  unsigned char IsFrozen() const override;
  // Activates or inactivates the current edges of the contour, in the undo transaction.
  void SetActivation(short active);
  // Marks every edge of the contour modified.
  void SetModified();

  VyrQelTop2DHoleProperties* Get2DHoleProperties() const { return _HoleProperties.get(); }
  // Takes ownership of properties; a previous object is not deleted.
  void Set2DHoleProperties(VyrQelTop2DHoleProperties* properties);
  HRESULT GetMeanPlane(int numberOfPoints, double offset, double tolerance, VyrMathPlane& plane, double& deviation);
  using VyrQelTopContour::GetMeanPlane;
  int IsHoleOnPlaneSupportAfterOffset(int numberOfPoints, double offset, double tolerance, double& distance);

  VyrQelTopologicalDimension GetDimension() const override;
  void Dump() const override;
  void DumpStatus() const override;
  void Remove(unsigned char fromMap) override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  ~VyrQelTopFaceContour() override;

private:
  VyrQelTopFaceContour(VyrQelTopFaceContour* next, VyrQelTopManager* manager, VyrQelTopFace* face, int type);

  std::unique_ptr<VyrQelTop2DHoleProperties, VyrQelTopHolePropertiesDeleter> _HoleProperties;
};
