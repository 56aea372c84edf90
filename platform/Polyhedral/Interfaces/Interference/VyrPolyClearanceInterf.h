// Two bodies apart but closer than the clearance tolerance, with the smallest distance between them
// and the two points that realise it (placed).
#pragma once

#include "VyrPolyInterference.h"

class VyrPolyClearanceInterf : public VyrPolyInterference
{
public:
  VyrPolyClearanceInterf(int id1, VyrPolyBody* body1, int id2, VyrPolyBody* body2)
      : VyrPolyInterference(VyrPolyInterferenceKind::Clearance, id1, body1, id2, body2)
  {}

  VyrPolyClearanceInterf* AsClearance() override { return this; }

  // The smallest distance between the two bodies; the operator measures it always (asked or not, it
  // decides whether the bodies are within the tolerance).
  double GetMinDistance() const { return _distance; }
  // The closest points on the first and on the second body.
  void GetClosestPoints(double onFirst[3], double onSecond[3]) const;

  // Set by the operator.
  void SetMinDistance(double distance, const double onFirst[3], const double onSecond[3]);

private:
  double _distance = 0.0;
  double _onFirst[3] = {0.0, 0.0, 0.0};
  double _onSecond[3] = {0.0, 0.0, 0.0};
};
