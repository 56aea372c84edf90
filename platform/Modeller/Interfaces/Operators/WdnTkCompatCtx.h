// The modeller's compatibility context: while it lives, the modeller's operators run under the
// given software configuration, which is the platform's current one again afterwards. Put one on
// the stack around a run of an operator whose result must not depend on later levels.
#pragma once

class VyrSoftwareConfiguration;

class WdnTkCompatCtx
{
public:
  // Null keeps the current configuration.
  explicit WdnTkCompatCtx(VyrSoftwareConfiguration* configuration = nullptr);
  ~WdnTkCompatCtx();
  WdnTkCompatCtx(const WdnTkCompatCtx&) = delete;
  WdnTkCompatCtx& operator=(const WdnTkCompatCtx&) = delete;

private:
  VyrSoftwareConfiguration* _previous = nullptr;  // one reference held
};
