// The face partition of a work studio in which a pattern builds the mesh of another partition (its
// source). It holds copies of the source's boundary nodes, each linked to the studio node it stands
// for, the nodes and faces the pattern makes, and their (u, v). Points it makes are of the source's
// kind and locate on the source's support; everything else is the inherited partition behaviour.
//
// The pattern specification makes it in its work studio (which keeps it) and uses it for one meshing.
// OrderLoop may be called again: each call replaces the loop arrays and makes new pattern nodes.
#pragma once

#include "VyrQelExtIStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"

class VyrIQelCriteriaSet;
class VyrQelPatStNode;
class VyrQelPointOnSupport;

class VyrQelPatStPartition : public VyrQelExtIStPartition
{
public:
  VyrQelPatStPartition(VyrIQelStudio* workStudio, VyrIQelStPartition* source);
  ~VyrQelPatStPartition() override;

  int GetDimension() const override { return 2; }
  // "PatPartition".
  const char* IsA() const override;
  // A point of the source partition's kind.
  VyrQelPointOnSupport* CreatePoint() const override;

  // Orders the source's boundary loop from its corners and fills nodes (new pattern nodes linked to
  // the source's nodes, loop order) and tags (1 at a corner); both arrays are the caller's, with
  // room for `capacity` entries: a loop of more nodes is E_FAIL before anything is written past them.
  HRESULT OrderLoop(VyrQelStListOfPartitions& corners, VyrQelStNode** nodes, int* tags, int capacity);
  // A pattern node that stands for the studio node (its exported object), or null. It is frozen
  // unless the studio node is free in a smoothable partition.
  VyrQelPatStNode* CreateNode(VyrQelStNode* studioNode);
  using VyrQelExtIStPartition::CreateNode;
  // A pattern node at the position (none when null), tag 1 when linked; null when out of memory.
  VyrQelPatStNode* CreateFreeNode(const VyrQelPointOnSupport* position, int linked);

  // The criteria set of pattern smoothing (a new set for the caller).
  static HRESULT BuildSmoothCriteria(VyrIQelCriteriaSet*& set);
  // Smoothing passes over the free nodes of a partition; nbMoves, when given, counts the moves.
  static HRESULT Smooth(VyrIQelStPartition* partition, int* nbMoves, int mode);

protected:
  // The source partition's support, in the work studio and in the source's own studio.
  void ActivateSupport() override;

private:
  // A node of the partition's own, or null after telling the studio that memory ran out.
  VyrQelPatStNode* NewNode();

  VyrQelStListOfPartitions _OrderedEdges{10};   // the source loop's edges in loop order
  VyrQelStListOfObjects _WorkNodes{10};         // the nodes of the edge being read
  VyrIQelStPartition* _Source = nullptr;        // borrowed; also the exported object
  VyrIQelStPartition** _LoopCorners = nullptr;  // owned: the corners of the last loop, then the first again
  int _NbCorners = 0;
  int* _Ranges = nullptr;        // owned: edges of corner k to k + 1 are _Ranges[k] ... _Ranges[k + 1] - 1
  int* _Orientations = nullptr;  // owned: > 0 where an ordered edge runs in loop direction
};
