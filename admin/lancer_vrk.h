#pragma once
// Stand-in for the relaunch service until the settings and maintenance
// subsystem brings it: the task pending after a restart, read from its
// marker files there; here only what SetActionRelance was told (nothing by
// default).
enum TRelanceAction { relance_noAction, relance_cloture_A, relance_cloture_T, relance_bourses };

class TLancerVRKv2 {
public:
  static TRelanceAction GetActionRelance() { return action(); }
  static void SetActionRelance(TRelanceAction a) { action() = a; }

private:
  static TRelanceAction& action() {
    static TRelanceAction a = relance_noAction;
    return a;
  }
};
