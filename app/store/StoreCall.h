#pragma once

#include "SqlConnection.h"
#include "StoreWorker.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace koru42 {

// Awaitable for one job on the store worker: the awaiting coroutine is suspended, the job runs on
// the worker, and the coroutine resumes on the reply target's thread with the result or the error.
// The awaiter lives in the suspended coroutine's frame until it is resumed, so the worker may write
// the result into it directly.
template <typename R> class StoreCall {
public:
    StoreCall(StoreWorker* worker, std::function<R(SqlConnection&)> job, bool transaction)
        : worker_(worker), job_(std::move(job)), transaction_(transaction) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting) {
        worker_->post([this, awaiting](StoreWorker& worker) {
            try {
                SqlConnection& c = worker.connection();
                if (transaction_)
                    c.begin();
                try {
                    if constexpr (std::is_void_v<R>)
                        job_(c);
                    else
                        result_.emplace(job_(c));
                    if (transaction_)
                        c.commit();
                } catch (...) {
                    if (transaction_)
                        rollbackQuietly(c);
                    throw;
                }
            } catch (...) {
                error_ = std::current_exception();
            }
            worker.reply([awaiting] { awaiting.resume(); });
        });
    }

    R await_resume() {
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<R>)
            return std::move(*result_);
    }

private:
    static void rollbackQuietly(SqlConnection& c) {
        try {
            c.rollback();
        } catch (...) {
            // The original failure is what the caller needs to see.
        }
    }

    struct Empty {};
    StoreWorker* worker_;
    std::function<R(SqlConnection&)> job_;
    bool transaction_;
    std::conditional_t<std::is_void_v<R>, Empty, std::optional<R>> result_;
    std::exception_ptr error_;
};

} // namespace koru42
