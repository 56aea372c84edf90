// The element layers between one logical side of a midpoint volume and the volume's centre.
#pragma once

#include "VyrQelIntproVariable.h"

class VyrQelMsbStructuredVol;

class VyrQelIntproFaceOffset3DVariable : public VyrQelIntproVariable
{
public:
  explicit VyrQelIntproFaceOffset3DVariable(VyrQelMsbStructuredVol* technique) : _Technique(technique) {}

  VyrQelMsbStructuredVol* GetTechnique() const { return _Technique; }
  void SetTechnique(VyrQelMsbStructuredVol* technique) { _Technique = technique; }
  // The side's position in the technique; -1 until linked.
  int GetSide() const { return _Side; }
  void SetSide(int side) { _Side = side; }

private:
  VyrQelMsbStructuredVol* _Technique = nullptr;  // not owned
  int _Side = -1;
};
