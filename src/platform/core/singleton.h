#pragma once
// The one-instance manager: a component with `static inline Ref<T> instance` that lives across
// scene loads. In its Awake:
//
//     if (!KeepSingleInstance(this)) return;
//
// The first one to wake becomes T::instance and is kept across scene loads (DontDestroyOnLoad);
// a later one (a scene that builds the manager again) destroys its own object and answers false,
// so its Awake stops there. Clearing T::instance in OnDestroy stays the manager's own business.
#include "platform/core/gameobject.h"

namespace rov {

template <class T>
bool KeepSingleInstance(T* self) {
    if (T::instance && T::instance.get() != self) {
        Destroy(self->gameObject());
        return false;
    }
    T::instance = self;
    DontDestroyOnLoad(self->gameObject());
    return true;
}

}  // namespace rov
