// The penetration cleaner: removes the penetrations and intersections that an interference checker
// found by moving the nodes of each zone along the checker's depenetration vectors, pass after pass.
//
// After each move the zone is evaluated again: a move that made it intersect is taken back, one that
// did not lessen its penetrations is tried the other way. Passes of check and clean repeat until the
// checker finds nothing left or the pass limit is reached; `Clean` then answers S_OK even when
// penetrations remain (the caller reads the checker's counts).
//
// Calling order: construct, set the options, `Initialize` (or let `Clean` with a checker do it),
// `Clean`, read `GetLastIteration`. The checker is borrowed and must outlive the cleaner's use of it.
// `Clean` switches the checker's own trace off for good, and may turn MoveType 1 into 0 (and
// MoveSide into 1) when the checker gives no zone in that mode.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelInterferenceChecker;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToPtr;
class VyrQelNode;
struct VyrQelPenetrationCandidate;

class VyrQelPenetrationCleaner
{
public:
  VyrQelPenetrationCleaner();
  virtual ~VyrQelPenetrationCleaner();
  VyrQelPenetrationCleaner(const VyrQelPenetrationCleaner&) = delete;
  VyrQelPenetrationCleaner& operator=(const VyrQelPenetrationCleaner&) = delete;

  // Keeps the checker and makes a candidate for each of its parts: the part itself, or its value in
  // `partMap` when one is given (a part without value is never moved). E_INVALIDARG for a null
  // checker; S_OK otherwise, whether or not the candidates could be made.
  HRESULT Initialize(VyrQelInterferenceChecker* checker, VyrQelMapPtrToPtr* partMap);
  // Initialises with the checker when no checker is kept yet, then cleans every zone. E_INVALIDARG
  // for a null checker.
  HRESULT Clean(VyrQelInterferenceChecker* checker);
  // Cleans the zones at the given 0-based positions of the checker's zone list (one pass), or every
  // zone (null) pass after pass. When two or more zones are listed and one part is a side of each of
  // them, a one-side move moves that part in every listed zone. E_FAIL without checker, or when a
  // listed zone holds a null element (with two or more zones listed).
  HRESULT Clean(VyrRawCollint* zones);
  // Moves the nodes of one zone along their vectors (three doubles a node) and keeps the move only
  // when it helps. `imposed`, when given, is the part to move. S_FALSE when no part of the zone may
  // move; E_FAIL for a zone of one part, a null element or options that do not go together.
  HRESULT CleanZone(VyrQelInterferenceChecker* checker, int nbElements, VyrQelElement* const* elements, int nbNodes,
                    VyrQelNode* const* nodes, const double* vectors, VyrIQelMeshPart* imposed);

  // 0: a move that leaves intersections in the zone is taken back; other values keep every move.
  void SetInterType(short value) { _interType = value; }
  // 0: one side of a zone moves (MoveSide 1 or 2); 1: both sides move (MoveSide 0).
  void SetMoveType(short value) { _moveType = value; }
  // 0: both parts; 1: the first part found in the zone; 2: the second.
  void SetMoveSide(short value) { _moveSide = value; }
  void SetNbIterMax(short value) { _nbIterMax = value; }
  // Non-zero: after a one-side move the elements around the moved nodes are optimised.
  void SetOptimize(short value) { _optimize = value; }
  // Above 0: trace lines; above 2: a line for every moved node.
  void SetVerbose(short value) { _verbose = value; }
  // The last pass that cleaned zones; 0 before any.
  int GetLastIteration() const { return _lastIteration; }

  short GetMoveType() const { return _moveType; }
  short GetMoveSide() const { return _moveSide; }

private:
  HRESULT AddCandidates(VyrQelInterferenceChecker* checker, VyrQelMapPtrToPtr* partMap);
  void FreeCandidates();
  VyrQelPenetrationCandidate* CandidateOf(VyrIQelMeshPart* part) const;
  HRESULT MoveNodes(int nbNodes, VyrQelNode* const* nodes, const double* vectors, double factor,
                    VyrQelListOfMeshPart& partsToUpdate, std::vector<VyrQelNode*>& moved);
  HRESULT OptimizeAround(const VyrQelListOfMeshPart& partsToUpdate, const std::vector<VyrQelNode*>& moved);
  // After nodes moved: the parts collected are updated, or the meshes told of the elements around.
  HRESULT Refresh(const VyrQelListOfMeshPart& partsToUpdate, const std::vector<VyrQelNode*>& moved);

  VyrQelInterferenceChecker* _checker = nullptr;      // borrowed
  std::unique_ptr<VyrQelMapPtrToPtr> _candidates;     // part of the check to its candidate (owned)
  VyrIQelMeshPart* _movingPart = nullptr;              // borrowed; null when both sides move
  short _interType = 0;
  short _moveType = 0;
  short _moveSide = 1;
  short _optimize = 0;
  short _nbIterMax = 5;
  short _verbose = 1;
  short _lastIteration = 0;
};
