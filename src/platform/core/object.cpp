/*
 * Links each thread's open remap scopes into a stack and records handles copied under the
 * innermost one, so Apply can repoint them.
 */
#include "platform/core/object.h"

namespace rov {
namespace {
thread_local RefRemapScope* tCurrentScope = nullptr;
}

RefRemapScope::RefRemapScope() : previous_(tCurrentScope) {
    tCurrentScope = this;
}
RefRemapScope::~RefRemapScope() {
    tCurrentScope = previous_;
}
RefRemapScope* RefRemapScope::Current() {
    return tCurrentScope;
}

void RefRemapScope::Apply() {
    for (RefBase* r : refs_) {
        auto it = map_.find(r->obj_);
        if (it != map_.end()) r->Reset(it->second);
    }
    refs_.clear();
}

void RefBase::Track() {
    if (auto* s = tCurrentScope) {
        if (obj_) s->refs_.insert(this);
    }
}
void RefBase::Untrack() {
    // A handle destroyed before Apply must leave the set, or Apply would follow a dangling
    // pointer.
    if (auto* s = tCurrentScope) s->refs_.erase(this);
}

}  // namespace rov
