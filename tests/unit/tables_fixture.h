// Active category and continuous variables made from small value lists,
// for the tests of the table engines. Values are category indices
// (IMISVAL for missing) or continuous values (DMISVAL for missing).
#pragma once
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/globals.h"
#include "shell/globals.h"

// Builds variables from value lists and enters them in the global table V, keeping NV and NO in
// step. Each variable's storage belongs to this object, while V holds plain pointers into it, so
// the object must outlive every engine call that uses them. The returned index is valid both in V
// and in operator[]. Use one instance at a time, because the constructor restarts NV at 0.
class ActiveVars {
 public:
  ActiveVars() {
    NV = 0;
    EACHREAD = 0;
    MTR = 0;
  }
  ~ActiveVars() {
    // The pointers are cleared here because vars_ frees the storage right after this body.
    for (int i = 0; i < NV; ++i) V[i] = nullptr;
    NV = 0;
  }
  // A category variable with grd categories named C0, C1, ...
  int add_cat(const std::string& name, int grd, std::vector<int> values, const char* scale = "nom") {
    auto v = std::make_unique<Var>();
    std::memset(&v->ref, 0, sizeof v->ref);
    std::snprintf(v->ref.name, sizeof v->ref.name, "%.8s", name.c_str());
    std::snprintf(v->ref.scale, sizeof v->ref.scale, "%.3s", scale);
    v->ints = std::move(values);
    v->names.assign(13 * grd, 0);
    v->freq.assign(grd, 0);
    v->codes.assign(grd, 0);
    int present = 0;
    // Values outside 0..grd-1 stay in ints but count towards no frequency.
    for (int x : v->ints)
      if (x >= 0 && x < grd) {
        v->freq[x] += 1;
        ++present;
      }
    for (int c = 0; c < grd; ++c) {
      std::snprintf(&v->names[13 * c], 13, "C%d", c);
      v->codes[c] = c + 1;
      // Counts become proportions: {0, 0, 1} gives 2/3 and 1/3. Without valid values they stay 0.
      if (present) v->freq[c] /= present;
    }
    v->ref.nval = v->ints.size();
    v->ref.U.Q.grd = grd;
    v->ref.U.Q.cnm = v->names.data();
    v->ref.U.Q.z = v->codes.data();
    v->ref.U.Q.freq = v->freq.data();
    // Taken once the vectors have their final size; resizing one later would invalidate its
    // pointer.
    v->ref.U.Q.ptr = v->ints.data();
    std::strcpy(v->ref.U.Q.dep, "");
    std::strcpy(v->ref.U.Q.indep, "");
    return push(std::move(v));
  }
  int add_con(const std::string& name, std::vector<double> values) {
    auto v = std::make_unique<Var>();
    std::memset(&v->ref, 0, sizeof v->ref);
    std::snprintf(v->ref.name, sizeof v->ref.name, "%.8s", name.c_str());
    std::strcpy(v->ref.scale, "con");
    v->dbls = std::move(values);
    double sum = 0;
    int n = 0;
    for (double x : v->dbls)
      if (x != DMISVAL) {
        sum += x;
        ++n;
      }
    v->ref.nval = v->dbls.size();
    v->ref.U.C.mean = n ? sum / n : 0;
    v->ref.U.C.ptr = v->dbls.data();
    return push(std::move(v));
  }
  VARREF* operator[](int i) { return &vars_[i]->ref; }

 private:
  struct Var {
    VARREF ref;
    std::vector<int> ints;
    std::vector<double> dbls;
    std::vector<char> names;
    std::vector<double> freq;
    std::vector<int> codes;
  };
  int push(std::unique_ptr<Var> v) {
    V[NV] = &v->ref;
    // The variable added last decides NO, even if it is shorter than the others.
    NO = static_cast<int>(v->ref.nval);
    vars_.push_back(std::move(v));
    return NV++;
  }
  std::vector<std::unique_ptr<Var>> vars_;
};
