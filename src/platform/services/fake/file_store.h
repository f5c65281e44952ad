#pragma once
// The fake file store: its files in memory, readable by the test; how every fake behaves:
// platform/services/fake.h.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeFileStore final : public FileStore, public FakeService {
  public:
    explicit FakeFileStore(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> putOutcomes;
    Script<Unit> getOutcomes;

    void Seed(const std::string& path, Bytes data);
    std::optional<Bytes> Peek(const std::string& path) const;
    std::vector<std::string> Paths() const;

    // Recorded as {path, size}; the bytes are in the store.
    Task<Unit> PutBytes(const std::string& path, Bytes data) override;
    Task<Bytes> GetBytes(const std::string& path, std::size_t maxBytes) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
