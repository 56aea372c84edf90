// The logical structure of one midpoint technique for its constraints: for each logical edge, the two
// sides that hold both its end vertices and the two sides that hold exactly one; and, for a volume
// with exactly two sides that are not quadrilateral (prism-like), its two caps.
#pragma once

#include <vector>

#include "VyrResult.h"

class VyrQelMsbStructuredVol;

class VyrQelPHMMidpointVolume
{
public:
  explicit VyrQelPHMMidpointVolume(VyrQelMsbStructuredVol* technique) : _Technique(technique) {}
  virtual ~VyrQelPHMMidpointVolume() = default;

  HRESULT Init();

  VyrQelMsbStructuredVol* GetTechnique() const { return _Technique; }
  bool IsPrismLike() const { return _PrismLike != 0; }
  // Two entries per logical edge.
  const std::vector<int>& GetAdjacentFaces() const { return _AdjacentFaces; }
  const std::vector<int>& GetEndFaces() const { return _EndFaces; }
  int GetCap1() const { return _Cap1; }
  int GetCap2() const { return _Cap2; }
  // Whether logical edge `edge` joins the two caps.
  bool IsLateral(int edge) const { return edge >= 0 && edge < static_cast<int>(_Lateral.size()) && _Lateral[edge]; }

private:
  VyrQelMsbStructuredVol* _Technique = nullptr;  // not owned
  unsigned char _PrismLike = 0;
  std::vector<int> _AdjacentFaces;
  std::vector<int> _EndFaces;
  int _Cap1 = -1;
  int _Cap2 = -1;
  std::vector<unsigned char> _Lateral;
};
