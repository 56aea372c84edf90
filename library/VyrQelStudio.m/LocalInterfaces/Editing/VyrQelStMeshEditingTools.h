// What the mesh-editing services share: their user errors, their trace lines and the update mode
// that the three switches of an edit (smooth, swap, merge) make.
#pragma once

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

// Whether the studio is the editing studio (late type "VyrQelStudioMeshEdit").
bool IsEditingStudio(VyrIQelStudio* studio);
}  // namespace VyrQelStMeshEditing
