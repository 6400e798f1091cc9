#pragma once
// What the progress window asks of a report: prepare it (the engine walks
// the report's dataset), then show the prepared pages in the preview. The
// report engine's forms implement it.
class IPreparedReport {
public:
  virtual ~IPreparedReport() = default;
  virtual void Prepare() = 0;
  virtual void ShowPrepared() = 0;
};
