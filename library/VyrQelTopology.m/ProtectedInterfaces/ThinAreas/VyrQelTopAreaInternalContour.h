// What the simplification keeps of one internal contour of a face: a closed loop of edges inside the
// face, such as the outline of a raised or sunk marking (a logo, a text). The record holds the
// contour, its face and the face's largest contour, the contour's current boundary edges and the
// active edges found behind it, and its classification; it recognises a small closed pattern behind
// the contour (rings of faces walked outwards from it), and either locks the pattern so that it
// stays or inactivates its edges so that it goes.
//
// The internal-contour operator of the simplification creates the records, one for each internal
// contour, links them in a singly linked list and owns them. A record owns its table of treated
// edges and its two edge lists, not the edges in them. Sizes are those of the topology's global
// specifications: S the simplification size, T the topology size.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrQelHashPTab;
class VyrQelTessSupport;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopAreaOperSimplifyInternalContours;
class VyrQelTopEdge;
class VyrQelTopFace;
class VyrQelTopFaceContour;

// The classification of an internal contour.
enum VyrQelTopInternalContourFlag : std::uint32_t {
  VyrQelTopInternalContourStandard = 0x1,              // none of TooSmall, NearFromFaceBoundary, TooBig
  VyrQelTopInternalContourTooSmall = 0x2,              // diameter at most 4/3 S
  VyrQelTopInternalContourNearFromFaceBoundary = 0x4,  // within 8/3 S of the largest contour's diameter
  VyrQelTopInternalContourLogoLike = 0x8,              // a small closed pattern lies behind it
  VyrQelTopInternalContourInactive = 0x10,             // a boundary edge belongs to another pattern
  VyrQelTopInternalContourTooBig = 0x20,               // diameter above 2 T and large against the face
  VyrQelTopInternalContourIsFlat = 0x40,               // mean angle of its edges at most 20 degrees
  VyrQelTopInternalContourLogoIgnored = 0x80,          // one open internal edge behind it, at ring 1
  VyrQelTopInternalContourSeeThinArea = 0x100,         // thin areas lie behind it, off this face
};

class VyrQelTopAreaInternalContour
{
public:
  // The record of contour, an internal contour of face whose largest contour is largestContour,
  // placed before next in op's list and numbered tag; classified at once. Null when a pointer is
  // missing, when the operator cannot reach the global specifications, or when a diameter cannot
  // be measured.
  static VyrQelTopAreaInternalContour* CreateInternalContour(VyrQelTopAreaOperSimplifyInternalContours* op,
                                                             VyrQelTopAreaInternalContour* next,
                                                             VyrQelTopFaceContour* contour, VyrQelTopFace* face,
                                                             VyrQelTopFaceContour* largestContour, unsigned int tag);
  ~VyrQelTopAreaInternalContour();
  VyrQelTopAreaInternalContour(const VyrQelTopAreaInternalContour&) = delete;
  VyrQelTopAreaInternalContour& operator=(const VyrQelTopAreaInternalContour&) = delete;

  // The current edges of the contour (each once); reset recomputes them, otherwise a list already
  // filled is returned as it is.
  VyrQelListOfTopologicalObject& GetListOfBoundaryEdges(unsigned char reset);
  // Empties list and fills it with the current edges of dimension of every edge of contour, each once.
  static void GetCurrentBoundaryEdges(VyrQelTopFaceContour* contour, int dimension,
                                      VyrQelListOfTopologicalObject& list);
  // Whether the stored boundary edges are still the contour's current edges, all external; the
  // differences are printed.
  unsigned char CheckListOfEdges();
  // The index of edge in the boundary list from 0; -1 when absent or null.
  int IsIn(VyrQelTopEdge* edge) const;
  void ResetListOfInternalEdges();
  const VyrQelListOfTopologicalObject& GetListOfInternalEdges() const { return _InternalEdges; }

  // Whether a logo-like pattern lies behind the contour, judged from the thin areas on the uses of
  // its boundary edges; a recognised pattern may be simplified at once. Sets Inactive or
  // SeeThinArea on the way.
  unsigned char SearchLogoLikePattern(int iteration);

  // Keeps a pattern that is not flat: its edges are locked and taken into the table of treated
  // edges. A flat one (mean angle at most 20 degrees) is flagged IsFlat and simplified instead.
  HRESULT Lock(VyrQelTopAreaManagerSimplification* manager);
  // Removes the pattern: its active boundary and internal edges are unlocked and inactivated with
  // the thin areas kept up to date; a failed edge is printed and the others go on.
  HRESULT Simplify(VyrQelTopAreaManagerSimplification* manager);

  void Dump(unsigned char withBanner) const;

  VyrQelTopFace* GetTopFace() const { return _Face; }
  VyrQelTopFaceContour* GetFaceContour() const { return _FaceContour; }
  VyrQelTopFaceContour* GetLargestContour() const { return _LargestContour; }
  VyrQelTopAreaInternalContour* GetNext() const { return _Next; }
  unsigned int GetTag() const { return _Tag; }
  // The ring at which the pattern search ended; -100 until then.
  int GetIter() const { return _Iteration; }
  // The thin-area ratio with which the contour was recognised as logo-like; -1.0 until then.
  double GetRatio() const { return _Ratio; }
  std::uint32_t IsFlagged(int mask) const { return _Flags & static_cast<std::uint32_t>(mask); }
  // Nothing for a value that is not positive.
  void SetFlag(int bits);
  void SetNotFlag(int bits);

private:
  VyrQelTopAreaInternalContour(VyrQelTopAreaInternalContour* next, unsigned int tag);

  HRESULT Init(VyrQelTopAreaOperSimplifyInternalContours* op, VyrQelTopFaceContour* contour, VyrQelTopFace* face,
               VyrQelTopFaceContour* largestContour);
  unsigned char RecognizeLogoLikePattern(double ratio, int iteration);
  // Whether contour, met behind the logo on face at ring iteration, belongs to the pattern; points
  // are the logo contour's nbPoints tessellation points (x, y, z each). Adds the contour's current
  // edges to nextEdges.
  unsigned char VerifContourValidity(VyrQelTopAreaManagerSimplification* manager, VyrQelTopFace* face,
                                     VyrQelTopFaceContour* contour, int nbPoints, double* points,
                                     unsigned char& isSmall, int iteration, VyrQelListOfTopologicalObject& nextEdges);
  // The largest distance of the internal edges from the face's surface, at once the first one past
  // limit; -1.0 when it cannot be measured.
  double ComputeHeight(VyrQelTessSupport* support, double* limit);

  VyrQelListOfTopologicalObject _BoundaryEdges;
  VyrQelListOfTopologicalObject _InternalEdges;
  double _SimplificationSize = 0.0;
  double _TopologySize = 0.0;
  double _Ratio = -1.0;
  VyrQelTopAreaOperSimplifyInternalContours* _Operator = nullptr;
  VyrQelTopAreaInternalContour* _Next = nullptr;
  VyrQelTopFace* _Face = nullptr;
  VyrQelTopFaceContour* _FaceContour = nullptr;
  VyrQelTopFaceContour* _LargestContour = nullptr;
  std::unique_ptr<VyrQelHashPTab> _TreatedEdges;
  std::uint32_t _Flags = 0;
  std::int32_t _Iteration = -100;
  std::uint32_t _Tag = 0;
};
