// The queries of a capture edge in chain order: the node met first along the chain is its first
// node; its abscissas are those of its nodes.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelCaptureEdge.h"
#include "VyrQelCaptureNode.h"
#include "VyrQelEdge.h"
#include "VyrQelStObject.h"

#include <cmath>

struct VyrQelCaptureEdgeView
{
  VyrQelCaptureEdge* Edge = nullptr;

  VyrQelCaptureNode* Node(int i) const
  {
    short n = 0;
    VyrQelStObject** fathers = Edge ? Edge->GetFathers(n) : nullptr;
    if (!fathers || n < 2)
      return nullptr;
    return static_cast<VyrQelCaptureNode*>(fathers[i == 0 ? 0 : n - 1]);
  }
  bool ChainOrder() const { return Edge->Has(VyrQelCaptureEdgeFlag::ChainOrder); }
  VyrQelCaptureNode* First() const { return Node(ChainOrder() ? 0 : 1); }
  VyrQelCaptureNode* Last() const { return Node(ChainOrder() ? 1 : 0); }
  double Start() const { return First() ? First()->Abscissa : -1.0; }
  double End() const { return Last() ? Last()->Abscissa : -1.0; }
  bool Crossing() const { return Edge->Has(VyrQelCaptureEdgeFlag::CrossesClosing); }
  bool Forward() const { return Crossing() || Start() <= End(); }
  double Length() const
  {
    VyrQelCaptureNode* a = Node(0);
    VyrQelCaptureNode* b = Node(1);
    if (!a || !b)
      return -1.0;
    const double* p = a->GetCoordinates();
    const double* q = b->GetCoordinates();
    return VyrMathPoint(p).DistanceTo(q);
  }
  // The two abscissas in chain order; a positive side means the node order is the chain order.
  void SetAbscissas(double start, double end, int side)
  {
    if (side > 0)
      Edge->Flags |= static_cast<std::uint16_t>(VyrQelCaptureEdgeFlag::ChainOrder);
    else
      Edge->Flags &= static_cast<std::uint16_t>(~static_cast<std::uint16_t>(VyrQelCaptureEdgeFlag::ChainOrder));
    if (First())
      First()->Abscissa = start;
    if (Last())
      Last()->Abscissa = end;
  }
  // Reverses the chain order of the edge: its abscissas are swapped and its side negated.
  void Reverse()
  {
    const double start = Start();
    const double end = End();
    SetAbscissas(end, start, ChainOrder() ? -1 : 1);
  }
};
