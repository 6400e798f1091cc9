#pragma once
// Money bound to a column of fewer decimals is rounded half to even by the
// binding (Statement::setParam). Amounts are meant to reach it already at
// the column's scale (rounded by the installation's rule, which the binding
// does not know): with the strict check on, a Money carrying digits the
// column cannot hold is refused instead, so that a test catches any path
// that relies on the binding to round. Off in the program; the test main
// (platform/testing/test_main.cpp) switches it on before each test case.
void setStrictMoneyScale(bool strict);
bool strictMoneyScale();
