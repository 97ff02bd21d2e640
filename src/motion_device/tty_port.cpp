#include "motion_device/tty_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace motion_device {
namespace {

constexpr int kReadTimeoutMs = 100;

std::string system_text(int error) { return std::strerror(error); }

class TtyPort final : public SerialPort {
 public:
  explicit TtyPort(int fd) : fd_(fd) {}
  ~TtyPort() override { ::close(fd_); }
  TtyPort(const TtyPort&) = delete;
  TtyPort& operator=(const TtyPort&) = delete;

  ReadOutcome read(std::span<std::uint8_t> buffer) override {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, kReadTimeoutMs);
    if (ready == 0) return {ReadOutcome::Kind::TimedOut, 0};
    if (ready < 0) return {errno == EINTR ? ReadOutcome::Kind::TimedOut : ReadOutcome::Kind::Failed, 0};
    if (p.revents & POLLIN) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n > 0) return {ReadOutcome::Kind::Bytes, static_cast<std::size_t>(n)};
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {ReadOutcome::Kind::TimedOut, 0};
      // Readable yet nothing to read is a hung-up terminal (an unplugged USB
      // port), which would otherwise read 0 bytes forever; EIO likewise.
      return {ReadOutcome::Kind::Failed, 0};
    }
    // POLLHUP / POLLERR / POLLNVAL with nothing left to read: the device is gone.
    return {ReadOutcome::Kind::Failed, 0};
  }

 private:
  int fd_;
};

shell::Result<void> configure(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return shell::fail(system_text(errno));
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, B115200) != 0 || ::cfsetospeed(&tio, B115200) != 0) {
    return shell::fail(system_text(errno));
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return shell::fail(system_text(errno));
  // The sensor is only listened to: keep both modem lines off. Linux raises
  // them on open, so they are lowered here; ports without modem lines
  // (pseudo-terminals) refuse this, which is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd, TIOCMBIC, &lines);
  return {};
}

}  // namespace

shell::Result<std::unique_ptr<SerialPort>> open_tty_port(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return shell::fail(system_text(errno));
  auto fail_closing = [fd](std::string text) {
    ::close(fd);
    return shell::fail(std::move(text));
  };
  if (!::isatty(fd)) return fail_closing(system_text(ENOTTY));
  // Exclusive use: TIOCEXCL stops other openers (but root), the lock stops
  // every program that also locks the port, root included.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return fail_closing(system_text(errno == EWOULDBLOCK ? EBUSY : errno));
  if (::ioctl(fd, TIOCEXCL) != 0) return fail_closing(system_text(errno));
  if (auto ok = configure(fd); !ok) return fail_closing(ok.error());
  return std::unique_ptr<SerialPort>(std::make_unique<TtyPort>(fd));
}

}  // namespace motion_device
