// The parameters of a capture spec, as `VyrEQelStCaptureSpec::GetParameters` reads them.
#pragma once

struct VyrQelStCaptureSpecParms
{
  double MeshSize = 0.0;
  int CaptureMode = 0;
  int NbMeshEdges = 0;
  int NbInternalNodes = 0;
};
