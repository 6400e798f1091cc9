# foundation/common: bank identifier rules (RIB, IBAN, BIC) and the state
# behind the bank identifier edits.
target_sources(foundation_core PRIVATE
  bank_settings.cpp rib.cpp iban.cpp iban_registry.cpp rib_iban.cpp bic.cpp pen_recovery.cpp
  bank_id_edit_state.cpp)

varnoke_test(foundation_bank_tests core
  SOURCES rib_test.cpp iban_test.cpp rib_iban_test.cpp bic_test.cpp pen_recovery_test.cpp
          bank_id_edit_state_test.cpp
  LIBS foundation_core)
