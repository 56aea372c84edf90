// The interactive editing of a finished mesh. A host opens an editing studio on a mesh part (or on
// some of its entities), runs any number of edits, each of which changes the studio through one
// local operator in edition mode and exports its own change to the host's mesh, optionally checks
// the criteria, and closes the edit.
//
// Every operation is static and takes the studio first. A refused or failed edit registers a user
// error of catalog "VyrQelMeshEditingError" on the mesh part and answers E_FAIL; bad arguments
// give E_INVALIDARG. The public form of an edit that carries a mesh-support switch builds the
// mesh's own support around the internal form when the switch asks for it. Lengths are
// millimetres; a ratio is a fraction of the edge, in [0, 1].
#pragma once

#include "VyrQelList.h"
#include "VyrQelStMesherType.h"
#include "VyrResult.h"

// The declarations below name these types through pointers, references or a template argument, so
// the header compiles without their definitions. A source file that dereferences one must include
// its header itself.
class VyrIQelConnectivity;
class VyrIQelCriteriaSet;
class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrMathAxis;
class VyrMathLine;
class VyrMathPlane;
class VyrMathTransformation;
class VyrMathVector;
class VyrQelEdge;
class VyrQelError;
class VyrQelFEEntities;
class VyrQelFace;
class VyrQelGrid;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelNode;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
// CreateNodesBetween takes this one by value. An incomplete type is enough to declare such a
// parameter, but whoever calls or defines the function needs the full struct.
struct VyrQelStIsoDistribution;
struct VyrQelStQualityFilter;

// Apart from the constant order table there is no data member, so nothing is remembered here
// between two calls. What one edit leaves for the next must live in the studio or in the caller's
// lists.
class VyrQelStMeshEditingServices
{
public:
  // The three node orders tried for a new quadrangle, as positions in the picked list.
  static const int NodeOrdering[3][4];

  // Opening, checking and closing an edit.
  static HRESULT GetStudioFromMP(VyrIQelMeshPart* part, VyrIQelStudio*& studio, unsigned char partitioning);
  static HRESULT GetStudioFromFEEntities(VyrIQelMeshPart* part, VyrQelListOfFEEntities* entities,
                                         VyrIQelStudio*& studio);
  // The studio pointer comes in by value, so the caller's own variable is not cleared by closing.
  // Don't take a non-null pointer afterwards as a sign that the edit is still open.
  static HRESULT CloseMeshEditing(VyrIQelMeshPart* part, VyrIQelStudio* studio);
  // The error object comes back apart from the HRESULT. Set the pointer to null before the call,
  // so that testing it afterwards is meaningful on a path that leaves it alone.
  static HRESULT CheckCriteria(VyrIQelStudio* studio, VyrIQelMeshPart* part, VyrQelError*& error);

  // Nodes.
  static HRESULT CreateNode(VyrIQelStudio* studio, unsigned int partitionTag, const double coordinates[3]);
  // Chosen over the form above by argument count. The [3] is not enforced: the parameter is a
  // plain pointer, so a shorter array compiles and would be read past its end.
  static HRESULT CreateNode(VyrIQelStudio* studio, const double coordinates[3]);
  static HRESULT CreateNodesBetween(VyrIQelStudio* studio, VyrQelNode* first, VyrQelNode* second,
                                    VyrQelStIsoDistribution distribution);
  // The two flags are adjacent and of the same type, so exchanging them compiles without a
  // warning. The node list is not const either; don't count on it being unchanged.
  static HRESULT AlignNodes(VyrIQelStudio* studio, VyrQelNode* first, VyrQelNode* second,
                            VyrQelListOfFEEntities& nodes, unsigned char pathOnly, unsigned char keepOnLine);
  // Each result is a pointer passed by reference, so the call can redirect the caller's three
  // variables. The direction is a bare double pointer and carries no length.
  static HRESULT GetNodePosition(VyrIQelStudio* studio, VyrQelNode* node, VyrMathAxis*& axis, VyrMathPlane*& plane,
                                 double*& direction);
  // Here the axis is the caller's own object and is filled in place, unlike GetNodePosition, which
  // hands back a pointer to one.
  static HRESULT ComputePositionning(VyrIQelStudio* studio, VyrQelFEEntities* node, VyrMathAxis& axis);
  // The list has the type that CreateElement takes, so the guessed nodes can be passed on without
  // conversion.
  static HRESULT GuessNodesForElement(VyrIQelStudio* studio, const VyrMathLine& pick, int nbNodes,
                                      VyrQelListOfFEEntities& nodes);

  // Elements.
  static HRESULT CreateElement(VyrIQelStudio* studio, VyrQelListOfFEEntities& nodes, unsigned char force);
  static HRESULT DeleteFEEntities(VyrIQelStudio* studio, VyrQelListOfFEEntities& entities);
  // There is no entity list, so a caller cannot limit this to a part of the studio.
  static HRESULT CleanFreeContours(VyrIQelStudio* studio);
  // The answer is a flag, not an HRESULT. Test it against zero: SUCCEEDED would hold for both 0
  // and 1, because neither is negative.
  static unsigned char BoundElement3D(VyrQelStEdge* edge);
  // An edge that is not a studio object has to come with the studio, whereas the form above needs
  // the studio edge alone. The second argument's type picks the overload, so a bare nullptr there
  // is ambiguous.
  static unsigned char BoundElement3D(VyrIQelStudio* studio, VyrQelEdge* edge);
  static unsigned char BoundElement3D(VyrIQelStudio* studio, VyrQelFace* face);
  static unsigned char BoundElement3D(VyrIQelStudio* studio, VyrQelNode* node);

  // Collapses.
  static HRESULT CollapseEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                              unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char meshSupport,
                              double ratio, unsigned char unused);
  // Takes the public arguments without the mesh-support switch, so a direct call skips building
  // that support and works on the one the studio has. A ratio of 0.25 on a 20 mm edge stands for 5
  // mm.
  static HRESULT CollapseEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                      unsigned char smooth, unsigned char swap, unsigned char merge, double ratio,
                                      unsigned char unused);
  // Mind the order of the mesh-support switch and the ratio, since both convert silently.
  // Exchanged, a ratio of 0.5 becomes switch 0 and a switch of 1 becomes ratio 1.0, the far end of
  // the range.
  static HRESULT CollapseFace(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                              unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char meshSupport,
                              double ratio, unsigned char unused);
  static HRESULT CollapseFaceInternal(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                                      unsigned char smooth, unsigned char swap, unsigned char merge, double ratio,
                                      unsigned char unused);

  // Condensation of nodes: a pair, along a path of edges, or paired by proximity.
  static HRESULT CondenseNodes(VyrIQelStudio* studio, VyrQelNode* removed, VyrQelNode* kept, unsigned char move);
  // The two edges stand on either side of the entity list, and the six arguments tell this form
  // from the four of the pair form and the seven of the proximity form.
  static HRESULT CondenseNodes(VyrIQelStudio* studio, VyrQelEdge* first, VyrQelListOfFEEntities* entities,
                               VyrQelEdge* last, double ratio, unsigned char flag);
  // The pairs are a reference, so a caller has to supply a list even when it has no use for the
  // pairs. The nodes and the parts are pointers.
  static HRESULT CondenseNodes(VyrIQelStudio* studio, VyrQelListOfFEEntities* nodes, VyrQelListOfFEEntities& pairs,
                               double tolerance, unsigned char pairsOnly, unsigned char automaticTolerance,
                               VyrQelListOfMeshPart* parts);

  // Orientation.
  static HRESULT FlipEdges(VyrIQelStudio* studio, VyrQelFEEntities* edges);
  // Edges and elements arrive as the same entity type, so the compiler does not notice when a list
  // meant for FlipEdges is given here.
  static HRESULT FlipElements(VyrIQelStudio* studio, VyrQelFEEntities* elements);
  // One of the few operations without a studio. The list is both input and output, as the
  // signature has no other place for the new order.
  static HRESULT OrderNodes(VyrQelStListOfObjects& nodes);
  // The connectivity is read through a const pointer. The verdict can only come back through the
  // HRESULT, so compare its exact value rather than testing for failure alone.
  static HRESULT TestManifold(const VyrIQelConnectivity* connectivity, VyrQelStListOfObjects& nodes);
  static HRESULT OrientElement(VyrIQelStudio* studio, VyrQelStFace* element, unsigned char acceptNonManifold);
  // The element pointer is passed by reference and may designate another object on return, so go
  // on with the variable and not with a copy saved earlier. Start the count at 0, which suits a
  // call that sets it as well as one that adds to it.
  static HRESULT PropagateOrientation(VyrIQelStudio* studio, VyrQelStFace*& element, unsigned char flipFirst,
                                      unsigned char acrossNonManifold, int& count);
  // The counterpart for edge elements, with the same in-out pointer and count. Its last flag
  // concerns branching, where the face form has non-manifold edges.
  static HRESULT PropagateOrientationOfEdges(VyrIQelStudio* studio, VyrQelStEdge*& edge, unsigned char flipFirst,
                                             unsigned char acrossBranching, int& count);

  // Optimisation, remeshing and hole filling of a zone in a work studio.
  static HRESULT OptimizeElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements);
  // Four switches but only three values: the fourth switch travels outside the array. Both arrays
  // need three entries, which the compiler does not check.
  static HRESULT OptimizeElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements, unsigned char topology,
                                  const unsigned char switches[3], const double values[3], unsigned char fourthSwitch,
                                  unsigned char grow, unsigned char keepSpecs, unsigned char reshape,
                                  VyrIQelCriteriaSet* criteriaSet, unsigned char fullDisplacement,
                                  VyrQelListOfFEEntities* zone);
  // Works on studio objects and orders its arguments differently from the public form: grow is
  // third here and seventh there. There is no reshape flag, and the result goes to the output
  // list.
  static HRESULT OptimizeElementsInternal(VyrIQelStudio* studio, VyrQelStListOfObjects& elements, unsigned char grow,
                                          VyrQelStListOfObjects* zone, unsigned char keepSpecs,
                                          unsigned char freezeBoundary, unsigned char topology,
                                          const unsigned char switches[3], const double values[3],
                                          unsigned char fourthSwitch, unsigned char fullDisplacement,
                                          VyrIQelCriteriaSet* criteriaSet, VyrQelStListOfObjects& output);
  // Input and output lists have the same type and stand side by side, so exchanging them compiles.
  static HRESULT Reshape(VyrIQelStudio* studio, int step, VyrQelStListOfObjects& elements,
                         VyrQelStListOfObjects& output, VyrIQelCriteriaSet* criteriaSet);
  // This form takes studio faces and the one below host entities. The mesher type is passed by
  // address here, while InitializeStudio takes it by reference.
  static HRESULT RemeshElements(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, double size,
                                VyrQelStMesherType* type, int& remeshed);
  static HRESULT RemeshElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements, double size,
                                unsigned char domainsOnly, unsigned char sizeFromMesh, VyrQelStMesherType* type,
                                unsigned char keepSpecs, unsigned char reshape, unsigned char countBad,
                                unsigned char grow, VyrQelListOfFEEntities* zone, unsigned char meshSupport);
  // The eighth argument freezes the boundary, where the public form has reshape in the same place
  // and of the same type. Copying an argument list from one to the other therefore changes its
  // meaning without an error. The four arguments after the zone bring back results.
  static HRESULT RemeshElementsInternal(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, double size,
                                        unsigned char domainsOnly, unsigned char sizeFromMesh,
                                        VyrQelStMesherType* type, unsigned char keepSpecs,
                                        unsigned char freezeBoundary, unsigned char countBad, unsigned char grow,
                                        VyrQelStListOfObjects* zone, VyrQelStListOfObjects& nodes, int& nbZoneFaces,
                                        VyrQelStListOfObjects& newFaces, int& replaced);
  static HRESULT MeshHole(VyrIQelStudio* studio, VyrQelListOfFEEntities* contour, double size,
                          unsigned char sizeFromMesh, VyrQelStMesherType* type, unsigned char keepSpecs,
                          unsigned char reshape, unsigned char unused);

  // Moves.
  static HRESULT MoveNode(VyrIQelStudio* studio, VyrQelFEEntities* nodes, const VyrMathTransformation* move,
                          unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char direct,
                          double offsetFactor, unsigned char meshSupport, unsigned char rotateAroundHole);
  // The public form has the mesh-support switch between the offset factor and the last flag; here
  // those two are adjacent.
  static HRESULT MoveNodeInternal(VyrIQelStudio* studio, VyrQelFEEntities* nodes, const VyrMathTransformation* move,
                                  unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char direct,
                                  double offsetFactor, unsigned char rotateAroundHole);
  // Flags are one byte wide, so pass 0 or 1. A masked value such as 0x100 is cut to its low eight
  // bits and arrives as 0.
  static HRESULT SmoothNode(VyrIQelStudio* studio, VyrQelFEEntities* nodes, unsigned char smooth,
                            unsigned char swap, unsigned char merge, unsigned char meshSupport);
  static HRESULT SmoothNodeInternal(VyrIQelStudio* studio, VyrQelFEEntities* nodes, unsigned char smooth,
                                    unsigned char swap, unsigned char merge);
  // The path is the address of the caller's list pointer, whereas other operations here take a
  // list by reference or by plain pointer.
  static HRESULT MoveTriangles(VyrIQelStudio* studio, VyrQelFEEntities* start, VyrQelFEEntities* target,
                               VyrQelListOfFEEntities** path, unsigned char first, unsigned char second,
                               unsigned char third);

  // Edge and face edits.
  static HRESULT SplitEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                           unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char meshSupport);
  static HRESULT SplitEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                   unsigned char smooth, unsigned char swap, unsigned char merge);
  static HRESULT SplitFace(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                           unsigned char smooth, unsigned char swap, unsigned char merge, unsigned char meshSupport);
  static HRESULT SplitFaceInternal(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                                   unsigned char smooth, unsigned char swap, unsigned char merge);
  // The swap flag belongs to the smooth, swap, merge trio shared with the other edits; it is
  // separate from the swap that this operation is called for.
  static HRESULT SwapEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3], unsigned char smooth,
                          unsigned char swap, unsigned char merge, unsigned char meshSupport);
  static HRESULT SwapEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                  unsigned char smooth, unsigned char swap, unsigned char merge);
  // Takes no point, unlike the split, swap and collapse operations, so the edge alone defines the
  // edit.
  static HRESULT RemoveEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, unsigned char smooth, unsigned char swap,
                            unsigned char merge, unsigned char meshSupport);
  static HRESULT RemoveEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge, unsigned char smooth,
                                    unsigned char swap, unsigned char merge);

  // Splits along paths.
  static HRESULT SetPathToSplit(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelNode*& start,
                                VyrQelListOfFEEntities& path, VyrQelNode*& end, const double point[3],
                                unsigned char option, unsigned char& out);
  // Start, path and end are the three things that SetPathToSplit hands back through its reference
  // arguments, so its results can be passed straight on.
  static HRESULT SplitElements(VyrIQelStudio* studio, VyrQelNode* start, VyrQelListOfFEEntities& path,
                               VyrQelNode* end);
  // No output list is declared, so a selectOnly call has no separate list in which to return its
  // selection.
  static HRESULT SplitFaces(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements, VyrIQelCriteriaSet* criteriaSet,
                            const VyrQelStQualityFilter* filter, unsigned char selectOnly);

  // Freezing and free edges.
  static HRESULT SetFreezed(VyrIQelStudio* studio, VyrQelListOfFEEntities* entities, int freeze);
  static HRESULT UpdateFreeEdgesSupport(VyrQelStListOfObjects& objects);

  // The frame's steps, also used by the studio's other services.
  static HRESULT InitializeStudio(VyrIQelStudio* studio, VyrQelStMesherType& type);
  // Whether a support was built is reported apart from the HRESULT. Keep that flag until the edit
  // ends, because it tells whether there is a support of this call to remove.
  static HRESULT BuildMeshSupport(VyrIQelStudio* studio, unsigned char force, unsigned char& built);
  // Receives the studio but not the built flag, so deciding whether a removal is due is left to
  // the caller.
  static HRESULT RemovedMeshSupport(VyrIQelStudio* studio);
  static HRESULT GetSupport(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, VyrIQelStPartition*& partition);
  // Returns the partition itself with no error code, so a null test is the only check a caller can
  // make.
  static VyrIQelStPartition* GetPartition3D(VyrIQelStudio* studio);

private:
  // Gives three answers in one call. The kind has the type that InitializeStudio takes, so it can
  // be passed on to it.
  static HRESULT AnalyseMP(VyrIQelMeshPart* part, VyrQelListOfFEEntities* entities, unsigned char& editable,
                           int& elementOrder, VyrQelStMesherType& kind);
  // Both studios have the same type: the source comes first, the work studio second, and
  // exchanging them compiles.
  static HRESULT GlobalMesh(VyrIQelStudio* source, VyrIQelStudio* work, double size, unsigned char computeSize,
                            VyrQelList<VyrIQelStSpec>* specs);
  static HRESULT ImportSpecs(VyrIQelStudio* work, VyrQelList<VyrIQelStSpec>* specs);
  // Belongs before DeleteImpacted, which takes the same two lists. The affected objects have to be
  // collected while the objects to delete still exist.
  static HRESULT ComputeImpacted(VyrIQelStudio* work, VyrQelStListOfObjects& toDelete,
                                 VyrQelStListOfObjects& impacted);
  static HRESULT DeleteImpacted(VyrIQelStudio* work, VyrQelStListOfObjects& toDelete,
                                VyrQelStListOfObjects& impacted);
  // The list to delete comes first and the list to keep second. They have the same type, so
  // exchanging them would compile and turn the request round.
  static HRESULT DeleteStudioObject(VyrIQelStudio* studio, VyrQelStListOfObjects& toDelete,
                                    VyrQelStListOfObjects& toKeep);
  // Three orders can cover a quadrangle: four nodes have 24 permutations, and dividing by 4
  // starting nodes and 2 senses leaves 3 different outlines. Export is a separate flag, so
  // creating an element need not imply exporting it.
  static HRESULT CreateStElement(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes, unsigned char force,
                                 unsigned char exportIt);
  // The removed node comes first and the kept one second, as in the public form; exchanged, the
  // wrong node would be named for removal.
  static HRESULT CondenseNodesInternal(VyrIQelStudio* studio, VyrQelNode* removed, VyrQelNode* kept,
                                       unsigned char move);
  static HRESULT CondenseStNodes(VyrIQelStudio* studio, VyrQelStNode* removed, VyrQelStNode* kept,
                                 unsigned char move, unsigned char qualityTest, double ratio, unsigned char unused);
  // The public proximity form has no mesh-support switch, so the two argument lists match one for
  // one and must be changed together.
  static HRESULT CondenseNodesInternal(VyrIQelStudio* studio, VyrQelListOfFEEntities* nodes,
                                       VyrQelListOfFEEntities& pairs, double tolerance, unsigned char pairsOnly,
                                       unsigned char automaticTolerance, VyrQelListOfMeshPart* parts);
  // Handles one node a call, with the grid and the pairs supplied by the caller. The three object
  // lists have the same type, so only their position tells them apart.
  static HRESULT CondenseSorting(VyrIQelStudio* studio, VyrQelStNode* node, VyrQelGrid* grid,
                                 VyrQelStListOfObjects& pairs, double tolerance, VyrQelStListOfObjects& candidates,
                                 VyrQelStListOfObjects& pairedNeighbours);
  // Computed for a single node, so the tolerance can differ from one node to the next.
  static HRESULT ComputeCondenseTolerance(VyrIQelStudio* studio, VyrQelStNode* node, double& tolerance);
  // Needs no studio: the mesh size and the offset come in as arguments, and distance and weight
  // are two separate results.
  static HRESULT CondenseCriteria(VyrQelStNode* first, VyrQelStNode* second, const VyrMathVector& offset,
                                  double meshSize, double& distance, double& weight);
  // The pointer is passed by reference, which lets the flip leave the caller with a different edge
  // object. Use the variable after the call, not an earlier copy.
  static HRESULT FlipEdge(VyrQelStEdge*& edge);
  static HRESULT FlipElement(VyrQelStFace*& element);
  // Takes smooth, swap and merge in the order in which the public edits take them. They are three
  // flags of one type, so keep that order when changing either side. The freeze value is an int,
  // as in SetFreezed.
  static HRESULT UpdateMesh(VyrIQelStudio* studio, VyrQelStObject* object, int freeze, unsigned char smooth,
                            unsigned char swap, unsigned char merge);
};
