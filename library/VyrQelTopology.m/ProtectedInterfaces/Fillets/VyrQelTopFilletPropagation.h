// A chain of fillets that follow one another across their extremity sides, from a fillet end that
// holds a free edge of the body. The array holds the fillets (borrowed) in chain order; the sides
// are the first fillet's entry side and the last fillet's exit side, borrowed from the fillets.
// The simplification works on a propagation through its two main sides, the long wires that
// bound the chain: it activates, locks and unlocks their edges.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopFace;
class VyrQelTopFillet;
class VyrQelTopFilletPropagationManager;
class VyrQelTopWire;

class VyrQelTopFilletPropagation : public VyrQelArrayOfPtr
{
public:
  // The status bits the propagation reads and sets on edges and vertices.
  enum StatusBit : int {
    ActiveBit = 0x1,
    ExternalBit = 0x2,
    LockBit = 0x80,
    FreeEdgeBit = 0x800,
  };

  // Inserted before next, which gets this one as its previous.
  VyrQelTopFilletPropagation(VyrQelTopFilletPropagationManager* manager, VyrQelTopFilletPropagation* next,
                             std::uint32_t tag);
  ~VyrQelTopFilletPropagation() override;
  VyrQelTopFilletPropagation(const VyrQelTopFilletPropagation&) = delete;
  VyrQelTopFilletPropagation& operator=(const VyrQelTopFilletPropagation&) = delete;

  // Grows the chain from the first fillet through its exit side, across the extremity sides that
  // the edge-fillet map lists.
  HRESULT Build(VyrQelTopFillet* first, VyrQelTopWire* exitSide, const VyrQelMapPtrToPtr& edgeFillets);

  // The two main sides as new wires that the caller deletes.
  HRESULT GetMainSides(VyrQelTopWire*& side1, VyrQelTopWire*& side2) const;
  // The edge uses along the main sides, on the fillets (outer 0) or on the neighbouring faces.
  HRESULT GetMainSidesUse(VyrQelArrayOfPtr& uses1, VyrQelArrayOfPtr& uses2, unsigned char outer) const;
  HRESULT GetMainSidesFace(VyrQelListOfTopologicalObject& faces1, VyrQelListOfTopologicalObject& faces2,
                           unsigned char outer) const;
  HRESULT ActivateSides();
  // mode 1 locks the current active edges of the main sides, 0 unlocks them.
  HRESULT LockUnlockSides(int mode);
  HRESULT UnlockVertices();
  // Valid when the main sides are at least minSize long and longer than either extremity side.
  unsigned char CheckFilletPropagationValidity(double minSize) const;
  // The face's position in its fillet of the chain, or the fillet's position in the chain; -1.
  int IsIn(const VyrQelTopFace* face) const;
  int IsIn(const VyrQelTopFillet* fillet) const;
  // Takes the propagation out of its manager's list; the manager's count is not changed.
  void Remove();
  void Dump(unsigned char withFillets) const;

  const VyrQelArrayOfPtr& GetListOfFillets() const { return *this; }
  int GetNumberOfFillets() const { return Size(); }
  void GetFilletAt(int index, VyrQelTopFillet*& fillet) const;
  VyrQelTopWire* GetStartSide() const { return _StartSide; }
  void SetStartSide(VyrQelTopWire* side) { _StartSide = side; }
  VyrQelTopWire* GetEndSide() const { return _EndSide; }
  VyrQelTopFilletPropagation* GetNext() const { return _Next; }
  void SetNext(VyrQelTopFilletPropagation* next) { _Next = next; }
  VyrQelTopFilletPropagation* GetPrev() const { return _Previous; }
  void SetPrev(VyrQelTopFilletPropagation* previous) { _Previous = previous; }
  std::uint32_t GetTag() const { return _Tag; }
  void GetRadii(double& minimum, double& maximum) const;
  void GetWidth(double& minimum, double& maximum) const;

private:
  void AddFillet(VyrQelTopFillet* fillet);
  VyrQelTopWire* SearchNextExitSide(VyrQelTopWire* side, VyrQelTopFillet* candidate) const;
  void SearchProlong(VyrQelTopFillet* current, VyrQelTopWire* side, const VyrQelMapPtrToPtr& edgeFillets,
                     VyrQelTopFillet*& next, VyrQelTopWire*& nextExit) const;
  VyrQelTopWire* GetNewExitSide(VyrQelTopWire* side, VyrQelTopFillet* candidate, VyrQelTopWire*& entrySide,
                                VyrQelListOfTopologicalObject& commonEdges, unsigned char currentEdges) const;

  VyrQelTopFilletPropagationManager* _Manager = nullptr;
  VyrQelTopWire* _StartSide = nullptr;
  VyrQelTopWire* _EndSide = nullptr;
  double _MinRadius;
  double _MaxRadius = -1.0;
  double _MinWidth;
  double _MaxWidth = -1.0;
  VyrQelTopFilletPropagation* _Next = nullptr;
  VyrQelTopFilletPropagation* _Previous = nullptr;
  std::uint32_t _Tag = 0;
};
