// What the mesh-editing services share: their user errors, their trace lines and the update mode
// that the three switches of an edit (smooth, swap, merge) make.
#pragma once

#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStMoveNode.h"
#include "VyrResult.h"

class VyrIQelStudio;
class VyrQelFEEntities;
class VyrQelStObject;

namespace VyrQelStMeshEditing
{
constexpr const char* kCatalog = "VyrQelMeshEditingError";
constexpr int kFailedEdit = 2;   // severity of a refused or failed edit
constexpr int kWarning = 3;      // severity of the criteria warning and of the triangle moves
constexpr int kRepairPasses = 5;
constexpr int kSmoothingLayers = 5;
constexpr int kSwapLayers = 2;
constexpr int kMergeLayers = 2;

// The update mode of the repair around a changed node.
VyrQelStMoveNode::Mode UpdateMode(int freeze, unsigned char smooth, unsigned char swap, unsigned char merge,
                                  int smoothingOff = 0);

// A user error of the catalog, registered on the studio's base (the mesh part). With a count of
// failed edits at or above 0 it becomes the first parameter ("%d"). E_FAIL once registered,
// E_OUTOFMEMORY when the error cannot be made.
HRESULT ReportError(VyrIQelStudio* studio, const char* key, int severity = kFailedEdit, int failures = -1);

// The edit's line with its three switches (a format with three "%d") on the mesh-reference channel.
void TraceSwitches(const char* format, unsigned char smooth, unsigned char swap, unsigned char merge);

// The set holds exactly `count` entities (any count when `count` is negative) of the kind.
bool IsSetOf(const VyrQelFEEntities* set, int kind, int count);

// Opens the edition for an edit of one set of entities. False before opening anything when the
// studio or the set is missing, and false with the edition open when the set is not `count`
// entities of the kind (see IsSetOf).
bool OpenEditionFor(VyrIQelStudio* studio, const VyrQelFEEntities* set, int kind, int count);

// Runs an edit inside the mesh support that `meshSupport` asks for: the support is built first
// when it is missing, and removed again after the edit when the edit built it.
template <class Edit>
HRESULT WithMeshSupport(VyrIQelStudio* studio, unsigned char meshSupport, Edit&& edit)
{
  unsigned char built = 0;
  VyrQelStMeshEditingServices::BuildMeshSupport(studio, meshSupport, built);
  const HRESULT result = edit();
  if (built)
    VyrQelStMeshEditingServices::RemovedMeshSupport(studio);
  return result;
}

// Whether the studio is the editing studio (late type "VyrQelStudioMeshEdit").
bool IsEditingStudio(VyrIQelStudio* studio);
}  // namespace VyrQelStMeshEditing
