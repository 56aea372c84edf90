// The attributes that a body made by this library carries besides its cells: how it is to be read by
// the interference operators.
//
// The skin type says what the faces of the body stand for: the skin of a volume, closed by
// construction (an inflated shell, a solid's outer faces), or a set of faces whose closedness the
// operators judge from the faces themselves. The sag is the margin that the penetration vectors of
// the body keep: a body moved by its vector ends that far clear of the other (0: just clear).
#pragma once

enum class VyrPolySkinType : int
{
  Faces = 0,   // closed when every edge of its triangles is used an even number of times
  Volume = 1,  // the closed skin of a volume
};

class VyrPolyNativeAttributes
{
public:
  VyrPolySkinType GetSkinType() const { return _skinType; }
  void SetSkinType(VyrPolySkinType type) { _skinType = type; }
  double GetSag() const { return _sag; }
  // A negative sag counts as 0.
  void SetSag(double sag) { _sag = sag > 0.0 ? sag : 0.0; }

private:
  VyrPolySkinType _skinType = VyrPolySkinType::Faces;
  double _sag = 0.0;
};
