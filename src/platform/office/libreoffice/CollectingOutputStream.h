// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include <com/sun/star/io/XOutputStream.hpp>
#include <cppuhelper/implbase1.hxx>

namespace vellora {

// A stream the office writes a file's bytes into, over the connection, instead of
// a file of its own: a slide's picture then costs the office no file to create,
// flush to disk and remove, and us no file to move. Holds at most Limit bytes; the
// office's write that would pass it fails, and so does its export.
class CollectingOutputStream final : public cppu::WeakImplHelper1<css::io::XOutputStream> {
public:
    explicit CollectingOutputStream(std::size_t Limit) : Limit_(Limit) {}

    void SAL_CALL writeBytes(const css::uno::Sequence<sal_Int8>& Data) override;
    void SAL_CALL flush() override {}
    void SAL_CALL closeOutput() override { Closed_ = true; }

    // What was written; taken once the office's call has returned.
    std::string Take() { return std::move(Bytes_); }

private:
    std::size_t Limit_;
    std::string Bytes_;
    bool Closed_ = false;
};

} // namespace vellora
