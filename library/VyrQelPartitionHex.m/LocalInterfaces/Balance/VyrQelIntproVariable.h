// A variable of the interval model: an element count (of an edge, of the layers across a lateral
// face, or of a face offset of a midpoint volume) with its bound, its host when it was merged into
// another variable, and its parity.
#pragma once

#include <memory>

#include "VyrRawCollint.h"

class VyrQelIntproVariable
{
public:
  enum class BoundKind : int { Free = 0, HighlyFixed = 1, FullyFixed = 2 };
  enum class Parity : int { Parasite = 0, Any = 1, Even = 2 };

  VyrQelIntproVariable() = default;
  virtual ~VyrQelIntproVariable() = default;

  BoundKind GetBoundKind() const { return _BoundKind; }
  void SetBoundKind(BoundKind kind) { _BoundKind = kind; }
  int GetBoundValue() const { return _BoundValue; }
  // Counts a change only when the value differs.
  void SetBoundValue(int value)
  {
    if (value != _BoundValue)
      ++_Changes;
    _BoundValue = value;
  }
  int GetHost() const { return _Host; }
  void SetHost(int host) { _Host = host; }
  bool IsHost() const { return _Host < 1; }
  // The indices merged into this host; null before the first merge.
  VyrRawCollint* GetParasites() const { return _Parasites.get(); }
  VyrRawCollint& MakeParasites()
  {
    if (!_Parasites)
      _Parasites = std::make_unique<VyrRawCollint>();
    return *_Parasites;
  }
  // Forgets the list once its indices moved to another host.
  void DropParasites() { _Parasites.reset(); }
  Parity GetParity() const { return _Parity; }
  void SetParity(Parity parity) { _Parity = parity; }
  bool IsHeavilyConstrained() const { return _HeavilyConstrained != 0; }
  void SetHeavilyConstrained(bool on) { _HeavilyConstrained = on ? 1 : 0; }
  int GetFinalID() const { return _FinalID; }
  void SetFinalID(int column) { _FinalID = column; }
  int GetChanges() const { return _Changes; }

private:
  BoundKind _BoundKind = BoundKind::Free;
  int _BoundValue = 1;  // the program's lower bound
  int _Host = -1;       // below 1: a host
  std::unique_ptr<VyrRawCollint> _Parasites;
  Parity _Parity = Parity::Any;
  unsigned char _HeavilyConstrained = 0;
  int _FinalID = -1;  // the solver column of the host
  int _Changes = 0;
};
