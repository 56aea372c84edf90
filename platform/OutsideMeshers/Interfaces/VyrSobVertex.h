// A vertex of a subdivision mesh: its position and its identifier, unique in its mesh.
#pragma once

class VyrSobVertex
{
public:
  VyrSobVertex(int identifier, const double xyz[3]) : _identifier(identifier), _xyz{xyz[0], xyz[1], xyz[2]} {}

  int GetIdentifier() const { return _identifier; }
  void GetCoordinates(double xyz[3]) const
  {
    xyz[0] = _xyz[0], xyz[1] = _xyz[1], xyz[2] = _xyz[2];
  }

private:
  int _identifier;
  double _xyz[3];
};
