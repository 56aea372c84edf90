// What a tessellation must honour: the sag (largest distance between a triangle or segment and the
// geometry), the step (longest side; 0 for none) and the angle (largest turn of the normal or
// tangent between neighbouring vertices, in radians; 0 for none), and which vertex layers it keeps.
#pragma once

class VyrSoftwareConfiguration;

class VyrTessellateParam
{
public:
  // The configuration may be null; a reference is held.
  VyrTessellateParam(VyrSoftwareConfiguration* configuration, double sag);
  ~VyrTessellateParam();
  VyrTessellateParam(const VyrTessellateParam&) = delete;
  VyrTessellateParam& operator=(const VyrTessellateParam&) = delete;

  double GetSag() const { return _sag; }
  void SetStep(double step) { _step = step; }
  double GetStep() const { return _step; }
  void SetAngle(double angle) { _angle = angle; }
  double GetAngle() const { return _angle; }

  // Keep the normal and the surface-parameter layers of the face meshes (both off at first).
  void SetNormalsOn(bool on) { _normals = on; }
  bool GetNormalsOn() const { return _normals; }
  void SetSurfaceParamsOn(bool on) { _surfaceParams = on; }
  bool GetSurfaceParamsOn() const { return _surfaceParams; }

  VyrSoftwareConfiguration* GetSoftwareConfiguration() const { return _configuration; }

private:
  VyrSoftwareConfiguration* _configuration;
  double _sag;
  double _step = 0.0;
  double _angle = 0.0;
  bool _normals = false;
  bool _surfaceParams = false;
};
