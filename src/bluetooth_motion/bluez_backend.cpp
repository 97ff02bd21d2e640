/*
 * Implements the Bluetooth LE interfaces over BlueZ's D-Bus service. One Bus owns the connection,
 * a GLib loop thread and a cache of BlueZ's objects, which a full listing fills and signals keep
 * current. Adapters and peripherals hold just the shared Bus and an object path; their methods
 * post work to the loop thread, which answers from the cache or makes a D-Bus call and then
 * resolves the promise the caller awaits. adapters() has to come first, because it opens the
 * connection and fills the cache that the rest depends on.
 */
#include "bluetooth_motion/bluez_backend.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "bluetooth_motion/gdbus_support.hpp"
#include "bluetooth_motion/promise.hpp"
#include "shell/monotonic_clock.hpp"

namespace bluetooth_motion {
namespace {

using gdbus::VariantPtr;

constexpr const char* kBluez = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kService = "org.bluez.GattService1";
constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";
constexpr const char* kDescriptor = "org.bluez.GattDescriptor1";
constexpr int kCallTimeoutMs = 30'000;  // callers apply their own, shorter bounds

using Properties = std::map<std::string, VariantPtr>;
using Interfaces = std::map<std::string, Properties>;

// Takes object paths as well as strings, since links such as "Service", "Adapter" and
// "Characteristic" are paths. A missing key or another type gives an empty result.
std::optional<std::string> string_prop(const Properties& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end() || (!g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_STRING) &&
                        !g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_OBJECT_PATH))) {
    return std::nullopt;
  }
  return std::string(g_variant_get_string(it->second.get(), nullptr));
}

// A missing property or one of another type reads as false, so callers that must tell "false" from
// "not mentioned" check for the key themselves.
bool bool_prop(const Properties& p, const char* key) {
  auto it = p.find(key);
  return it != p.end() && g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(it->second.get());
}

// Copies the bytes, so the result outlives the variant they came from; an empty array gives an
// empty vector.
ble::Bytes bytes_of(GVariant* ay) {
  gsize n = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(ay, &n, 1));
  return ble::Bytes(data, data + n);
}

GVariant* bytes_variant(const ble::Bytes& bytes) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

// Turns BlueZ's flag names into property bits and skips names it does not know: "read" and
// "notify" give 0x02 | 0x10 = 0x12.
std::uint8_t flag_bits(const Properties& p) {
  static const std::map<std::string, std::uint8_t> bits = {
      {"broadcast", ble::kPropBroadcast},
      {"read", ble::kPropRead},
      {"write-without-response", ble::kPropWriteWithoutResponse},
      {"write", ble::kPropWrite},
      {"notify", ble::kPropNotify},
      {"indicate", ble::kPropIndicate},
      {"authenticated-signed-writes", ble::kPropAuthenticatedSignedWrites},
      {"extended-properties", ble::kPropExtendedProperties},
  };
  std::uint8_t out = 0;
  auto it = p.find("Flags");
  if (it == p.end() || !g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_STRING_ARRAY)) return out;
  // g_variant_get_strv allocates just the array; the strings stay the variant's. Hence g_free and
  // not g_strfreev, and the variant must outlive the loop.
  std::unique_ptr<const gchar*, decltype(&g_free)> flags(g_variant_get_strv(it->second.get(), nullptr),
                                                         g_free);
  for (const gchar** f = flags.get(); f && *f; ++f) {
    if (auto b = bits.find(*f); b != bits.end()) out |= b->second;
  }
  return out;
}

// The key is borrowed from the dictionary and copied into the map's string, while each value comes
// with a reference of its own, which is handed to adopt().
Properties read_properties(GVariant* dict /* a{sv} */) {
  Properties props;
  GVariantIter iter;
  g_variant_iter_init(&iter, dict);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) props[key] = gdbus::adopt(value);
  return props;
}

Interfaces read_interfaces(GVariant* dict /* a{sa{sv}} */) {
  Interfaces out;
  GVariantIter iter;
  g_variant_iter_init(&iter, dict);
  const gchar* name = nullptr;
  GVariant* props = nullptr;
  // "&s" borrows the name, but "@a{sv}" returns a new reference to the inner dictionary, so it is
  // released in each round.
  while (g_variant_iter_next(&iter, "{&s@a{sv}}", &name, &props)) {
    out[name] = read_properties(props);
    g_variant_unref(props);
  }
  return out;
}

// One D-Bus connection with its own GLib loop thread. Every call, signal and
// cache access happens on that thread; awaiting callers get their results
// through a Promise, on their own executor.
class Bus : public std::enable_shared_from_this<Bus> {
 public:
  using Reply = std::function<void(GVariant* reply, const GError* error)>;

  // The thread makes the context its default before running the loop. GDBus delivers replies and
  // signals to the default context of the thread that asked for them, so calls and subscriptions
  // made there also come back there.
  explicit Bus(std::optional<std::string> address)
      : address_(std::move(address)),
        context_(g_main_context_new()),
        loop_(g_main_loop_new(context_.get(), FALSE)),
        thread_([this] {
          g_main_context_push_thread_default(context_.get());
          g_main_loop_run(loop_.get());
          g_main_context_pop_thread_default(context_.get());
        }) {}

  // The signal handlers carry a bare pointer to this object, so they are unsubscribed before the
  // loop is told to quit.
  ~Bus() {
    if (connection_) {
      for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_.get(), id);
    }
    g_main_loop_quit(loop_.get());
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();  // released from one of its own callbacks
    } else {
      thread_.join();
    }
  }

  // Runs `work` on the loop thread and resolves with what it hands back.
  template <class T>
  asio::awaitable<T> on_loop(std::function<void(Bus&, std::function<void(T)>)> work) {
    // `work` may call the function it is given at once or keep it until a D-Bus reply arrives.
    // Each path through `work` has to call it in the end, early returns included, or the awaiting
    // caller is not resumed. The captured shared pointer keeps the Bus alive until `work` has run.
    auto promise = Promise<T>::make();
    post([self = shared_from_this(), promise, work = std::move(work)] {
      work(*self, [promise](T value) { promise->resolve(std::move(value)); });
    });
    return promise->wait();
  }

  // The function moves to the heap because GLib passes on a plain pointer; the destroy callback
  // frees it after the run. Called on the loop thread itself, it runs at once instead of being
  // queued.
  void post(std::function<void()> fn) {
    auto heap = std::make_unique<std::function<void()>>(std::move(fn));
    g_main_context_invoke_full(
        context_.get(), G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          (*static_cast<std::function<void()>*>(d))();
          return G_SOURCE_REMOVE;
        },
        heap.release(), [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  }

  // Loop thread only. Opens the bus on first use.
  std::optional<std::string> ensure_connected() {
    // Returns the error text, or nothing on success. A failure leaves connection_ null, so the
    // next call tries again; once open, this costs nothing.
    if (connection_) return std::nullopt;
    GError* raw = nullptr;
    // A given address opens a private connection, which has to authenticate and register with the
    // bus itself, hence the two flags. Without one, GLib's shared system bus connection is used.
    // Both calls block the loop thread until they finish.
    GDBusConnection* c =
        address_ ? g_dbus_connection_new_for_address_sync(
                       address_->c_str(),
                       static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                       nullptr, nullptr, &raw)
                 : g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
    gdbus::ErrorPtr error(raw);
    if (!c) return gdbus::error_text(error.get());
    g_dbus_connection_set_exit_on_close(c, FALSE);  // a lost bus must not end the program
    connection_.reset(c);
    // Subscribed before the first object listing is requested, so an object that appears around
    // that time is not missed.
    subscribe("org.freedesktop.DBus.ObjectManager", "InterfacesAdded");
    subscribe("org.freedesktop.DBus.ObjectManager", "InterfacesRemoved");
    subscribe("org.freedesktop.DBus.Properties", "PropertiesChanged");
    return std::nullopt;
  }

  // Needs an open connection and takes over a floating `params`. `done` gets either a reply or an
  // error with a null reply, and the reply is released right after it returns, so anything needed
  // later must be copied. A reply that does not match `reply_type` arrives as an error.
  void call(const std::string& path, const char* interface, const char* method, GVariant* params,
            const GVariantType* reply_type, Reply done) {
    auto heap = std::make_unique<Reply>(std::move(done));
    g_dbus_connection_call(
        connection_.get(), kBluez, path.c_str(), interface, method, params, reply_type,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // GLib calls back once for each call, on failure and timeout too, so taking the heap
          // copy back here frees it in all cases.
          std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
          GError* raw = nullptr;
          GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
          gdbus::ErrorPtr error(raw);
          (*reply)(value, error.get());
          if (value) g_variant_unref(value);
        },
        heap.release());
  }

  // A call whose reply carries nothing we need.
  void call_void(const std::string& path, const char* interface, const char* method, GVariant* params,
                 std::function<void(shell::Result<void>)> done,
                 std::vector<std::string> success_errors = {}) {
    // `success_errors` lists D-Bus error names that mean the wanted state already holds, such as
    // AlreadyConnected for a connect; they are reported as success. The null reply type accepts a
    // reply of any shape.
    call(path, interface, method, params, nullptr,
         [done = std::move(done), ok = std::move(success_errors)](GVariant*, const GError* error) {
           if (!error || std::ranges::any_of(ok, [&](const std::string& n) {
                 return gdbus::is_remote_error(error, n.c_str());
               })) {
             done(shell::Result<void>{});
           } else {
             done(shell::fail(gdbus::error_text(error)));
           }
         });
  }

  // Lists all of BlueZ's objects into a new map and then swaps it in. Objects that have gone
  // disappear from the cache this way, while a failed call leaves the old contents in place.
  void refresh(std::function<void(shell::Result<void>)> done) {
    call("/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
         G_VARIANT_TYPE("(a{oa{sa{sv}}})"),
         [this, done = std::move(done)](GVariant* reply, const GError* error) {
           if (error) {
             // No BlueZ on this bus: a machine without Bluetooth, not a fault.
             if (gdbus::is_remote_error(error, "org.freedesktop.DBus.Error.ServiceUnknown") ||
                 gdbus::is_remote_error(error, "org.freedesktop.DBus.Error.NameHasNoOwner")) {
               // With the cache empty, adapters() succeeds with an empty list.
               objects_.clear();
               return done(shell::Result<void>{});
             }
             return done(shell::fail(gdbus::error_text(error)));
           }
           std::map<std::string, Interfaces> fresh;
           GVariant* objects = g_variant_get_child_value(reply, 0);
           GVariantIter iter;
           g_variant_iter_init(&iter, objects);
           const gchar* path = nullptr;
           GVariant* interfaces = nullptr;
           while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
             fresh[path] = read_interfaces(interfaces);
             g_variant_unref(interfaces);
           }
           g_variant_unref(objects);
           objects_ = std::move(fresh);
           done(shell::Result<void>{});
         });
  }

  // --- cache, loop thread only ---
  const Properties* find(const std::string& path, const char* interface) const {
    // The pointer leads into the cache and may dangle after the next signal or refresh, so use it
    // within the same loop callback and do not keep it.
    auto o = objects_.find(path);
    if (o == objects_.end()) return nullptr;
    auto i = o->second.find(interface);
    return i == o->second.end() ? nullptr : &i->second;
  }
  std::vector<std::string> paths_with(const char* interface, const std::string& under = "") const {
    std::vector<std::string> out;
    for (const auto& [path, interfaces] : objects_) {
      // A plain prefix test. Callers that want a device's children pass its path with a trailing
      // "/", otherwise ".../dev_1" would also match ".../dev_12".
      if (interfaces.contains(interface) && path.starts_with(under)) out.push_back(path);
    }
    return out;  // map order: sorted by path
  }

  // Starts not yet matched by a stop, by adapter path. Kept here and not in the adapter objects
  // because adapters() makes new ones on each call, and these must share one count.
  std::map<std::string, int> discovery_refs;

  // The Bus keeps a weak reference, so the stream lives as long as its receiver holds it. Several
  // streams may be open for one device, and each gets the device's values.
  std::shared_ptr<ble::NotificationStream> open_stream(const std::string& device) {
    auto stream = std::make_shared<ble::NotificationStream>();
    streams_[device].push_back(stream);
    return stream;
  }

  // Called by device_changed() when the services are resolved or the device is lost. There is no
  // time limit here, so the caller has to bring its own.
  void wait_services(const std::string& device, std::function<void(shell::Result<void>)> done) {
    service_waiters_[device].push_back(std::move(done));
  }

 private:
  void subscribe(const char* interface, const char* member) {
    // The null path and argument match signals from any BlueZ object; on_signal() sorts them out
    // by name and path.
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        connection_.get(), kBluez, interface, member, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
           GVariant* params, gpointer self) { static_cast<Bus*>(self)->on_signal(path, name, params); },
        this, nullptr));
  }

  void on_signal(const std::string& path, const std::string& name, GVariant* params) {
    if (name == "InterfacesAdded") {
      const gchar* object = nullptr;
      GVariant* interfaces = nullptr;
      g_variant_get(params, "(&o@a{sa{sv}})", &object, &interfaces);
      for (auto& [iface, props] : read_interfaces(interfaces)) {
        // Merged key by key, so properties already cached for this interface stay unless the
        // signal brings a new value.
        auto& target = objects_[object][iface];
        for (auto& [k, v] : props) target[k] = v;
      }
      g_variant_unref(interfaces);
    } else if (name == "InterfacesRemoved") {
      const gchar* object = nullptr;
      GVariant* names = nullptr;
      g_variant_get(params, "(&o@as)", &object, &names);
      std::unique_ptr<const gchar*, decltype(&g_free)> list(g_variant_get_strv(names, nullptr), g_free);
      for (const gchar** n = list.get(); n && *n; ++n) {
        // Interfaces can go one at a time, so the object itself is erased below, once none is
        // left.
        if (auto o = objects_.find(object); o != objects_.end()) o->second.erase(*n);
        if (g_strcmp0(*n, kDevice) == 0) device_gone(object);
      }
      if (auto o = objects_.find(object); o != objects_.end() && o->second.empty()) objects_.erase(o);
      g_variant_unref(names);
    } else if (name == "PropertiesChanged") {
      const gchar* iface = nullptr;
      GVariant* changed = nullptr;
      g_variant_get(params, "(&s@a{sv}@as)", &iface, &changed, nullptr);
      auto props = read_properties(changed);
      g_variant_unref(changed);
      auto& target = objects_[path][iface];
      for (auto& [k, v] : props) target[k] = v;
      // Tests the changed properties and not the cache, where an old "Value" may remain; otherwise
      // a change to another property would repeat the last notification. The cache is updated
      // first because value_changed() looks up the UUID and the service there.
      if (g_strcmp0(iface, kCharacteristic) == 0 && props.contains("Value"))
        value_changed(path, props["Value"]);
      if (g_strcmp0(iface, kDevice) == 0) device_changed(path, props);
    }
  }

  // Turns a new characteristic value into a notification for each open stream of its device. A
  // characteristic that is not cached, a value that is not bytes or an unreadable UUID is dropped;
  // an unknown service just leaves a default service UUID.
  void value_changed(const std::string& characteristic, const VariantPtr& value) {
    const auto* c = find(characteristic, kCharacteristic);
    if (!c || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BYTESTRING)) return;
    auto uuid = ble::Uuid::parse(string_prop(*c, "UUID").value_or(""));
    if (!uuid) return;
    ble::Uuid service_uuid;
    if (auto service_path = string_prop(*c, "Service")) {
      if (const auto* s = find(*service_path, kService)) {
        service_uuid = ble::Uuid::parse(string_prop(*s, "UUID").value_or("")).value_or(ble::Uuid{});
      }
    }
    // Taken once before the loop, so all streams of the device get the same time for the same
    // value.
    const double received_ms = shell::monotonic_clock_ms();
    for (auto& [device, streams] : streams_) {
      // The added "/" makes this a match on whole path parts, so a device does not receive the
      // values of another whose path merely begins the same way.
      if (!characteristic.starts_with(device + "/")) continue;
      std::erase_if(streams, [](const auto& w) { return w.expired(); });
      for (auto& w : streams) {
        if (auto s = w.lock())
          s->push(ble::Notification{*uuid, service_uuid, bytes_of(value.get()), received_ms});
      }
    }
  }

  // `changed` holds what one signal reported, not the full state. ServicesResolved turning true
  // means success, Connected turning false means failure, and failure wins if both come together;
  // any other change leaves the waiters in place.
  void device_changed(const std::string& device, const Properties& changed) {
    auto waiters = service_waiters_.find(device);
    if (waiters == service_waiters_.end()) return;
    std::optional<shell::Result<void>> outcome;
    if (bool_prop(changed, "ServicesResolved")) outcome = shell::Result<void>{};
    if (changed.contains("Connected") && !bool_prop(changed, "Connected"))
      outcome = shell::fail("device disconnected");
    if (!outcome) return;
    // Moved out and erased before the calls, so a waiter that registers again goes into a new list
    // and does not disturb the one being walked.
    auto list = std::move(waiters->second);
    service_waiters_.erase(waiters);
    for (auto& w : list) w(*outcome);
  }

  // Closes the device's streams so their readers see the end, then reports a made-up Connected =
  // false, which fails those waiting for services by the same route as a real disconnect.
  void device_gone(const std::string& device) {
    if (auto s = streams_.find(device); s != streams_.end()) {
      for (auto& w : s->second) {
        if (auto stream = w.lock()) stream->close();
      }
      streams_.erase(s);
    }
    device_changed(device, {{"Connected", gdbus::adopt(g_variant_new_boolean(FALSE))}});
  }

  std::optional<std::string> address_;
  gdbus::ContextPtr context_;
  // Declared, like the context, before the thread: members are built in this order, and the thread
  // uses both as soon as it starts.
  gdbus::LoopPtr loop_;
  std::thread thread_;
  gdbus::ConnectionPtr connection_;
  std::vector<guint> subscriptions_;
  // Object path to interface name to properties. Touched on the loop thread alone, which is why
  // there is no mutex.
  std::map<std::string, Interfaces> objects_;
  std::map<std::string, std::vector<std::weak_ptr<ble::NotificationStream>>> streams_;
  std::map<std::string, std::vector<std::function<void(shell::Result<void>)>>> service_waiters_;
};

using BusPtr = std::shared_ptr<Bus>;

// Expects six hex pairs with one character between them, 6 * 2 + 5 = 17 characters, so pair i
// starts at i * 3. In "01:23:45:67:89:AB", i = 1 reads "23" at offset 3 and stores 0x23 as the
// second byte.
std::optional<std::array<std::uint8_t, 6>> parse_address(const std::string& text) {
  std::array<std::uint8_t, 6> out{};
  if (text.size() != 17) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + i * 3, "%2x", &value) != 1) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(value);
  }
  return out;
}

// A handle made of the Bus and an object path, with no state of its own, so several may stand for
// the same device. The path is copied into each job, which therefore does not depend on this
// object staying alive.
class BluezPeripheral final : public ble::Peripheral {
 public:
  BluezPeripheral(BusPtr bus, std::string path) : bus_(std::move(bus)), path_(std::move(path)) {}

  asio::awaitable<shell::Result<std::optional<ble::PeripheralProperties>>> properties() override {
    using R = shell::Result<std::optional<ble::PeripheralProperties>>;
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      const auto* d = bus.find(path, kDevice);
      // A device missing from the cache is not an error: the call succeeds with an empty optional,
      // as it does below for an address that cannot be parsed.
      if (!d) return done(std::optional<ble::PeripheralProperties>{});
      auto address = parse_address(string_prop(*d, "Address").value_or(""));
      if (!address) return done(std::optional<ble::PeripheralProperties>{});
      ble::PeripheralProperties p;
      p.address = *address;
      p.local_name = string_prop(*d, "Name");  // the advertised name, not the user's alias
      if (auto it = d->find("UUIDs");
          it != d->end() && g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
        std::unique_ptr<const gchar*, decltype(&g_free)> list(g_variant_get_strv(it->second.get(), nullptr),
                                                              g_free);
        for (const gchar** u = list.get(); u && *u; ++u) {
          if (auto uuid = ble::Uuid::parse(*u)) p.services.push_back(*uuid);
        }
      }
      if (auto it = d->find("ManufacturerData");
          it != d->end() && g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE("a{qv}"))) {
        GVariantIter iter;
        g_variant_iter_init(&iter, it->second.get());
        guint16 company = 0;
        GVariant* value = nullptr;
        // "v" hands out a new reference in each round, so it is released even when the entry is
        // not a byte array and gets skipped.
        while (g_variant_iter_next(&iter, "{qv}", &company, &value)) {
          if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING))
            p.manufacturer_data[company] = bytes_of(value);
          g_variant_unref(value);
        }
      }
      if (auto it = d->find("RSSI");
          it != d->end() && g_variant_is_of_type(it->second.get(), G_VARIANT_TYPE_INT16)) {
        p.rssi = g_variant_get_int16(it->second.get());
      }
      done(std::optional(std::move(p)));
    });
  }

  // BlueZ keeps Connected current through PropertiesChanged: a memory read.
  asio::awaitable<shell::Result<bool>> is_connected() override {
    using R = shell::Result<bool>;
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      const auto* d = bus.find(path, kDevice);
      // A device that is no longer cached counts as not connected, not as an error.
      done(d != nullptr && bool_prop(*d, "Connected"));
    });
  }

  asio::awaitable<shell::Result<void>> connect() override {
    return call_void(path_, kDevice, "Connect", {"org.bluez.Error.AlreadyConnected"});
  }
  asio::awaitable<shell::Result<void>> disconnect() override {
    return call_void(path_, kDevice, "Disconnect", {});
  }

  asio::awaitable<shell::Result<void>> discover_services() override {
    using R = shell::Result<void>;
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      const auto* d = bus.find(path, kDevice);
      if (!d) return done(shell::fail("device not found"));
      // BlueZ resolves services by itself after connecting, so this just waits for the result. If
      // they are resolved already, no further signal may come, hence the check first. Check and
      // registration run in one loop callback, so no signal is handled between them.
      if (bool_prop(*d, "ServicesResolved")) return done(R{});
      bus.wait_services(path, std::move(done));
    });
  }

  asio::awaitable<std::vector<ble::Characteristic>> characteristics() override {
    using R = std::vector<ble::Characteristic>;
    // Builds the list from the cache without a D-Bus call, so discover_services() should have
    // finished before. Characteristics without a readable UUID are left out, and the order is that
    // of their paths.
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      R out;
      const auto descriptors = bus.paths_with(kDescriptor, path + "/");
      for (const auto& cpath : bus.paths_with(kCharacteristic, path + "/")) {
        // Dereferenced without a check because paths_with() has just found this path in the same
        // cache, within the same callback.
        const auto& c = *bus.find(cpath, kCharacteristic);
        auto uuid = ble::Uuid::parse(string_prop(c, "UUID").value_or(""));
        if (!uuid) continue;
        ble::Characteristic chr;
        chr.uuid = *uuid;
        chr.properties = flag_bits(c);
        chr.handle = cpath;
        if (auto service = string_prop(c, "Service")) {
          if (const auto* s = bus.find(*service, kService)) {
            chr.service_uuid = ble::Uuid::parse(string_prop(*s, "UUID").value_or("")).value_or(ble::Uuid{});
          }
        }
        for (const auto& dpath : descriptors) {
          const auto& d = *bus.find(dpath, kDescriptor);
          // A descriptor without this property compares as unequal and is skipped.
          if (string_prop(d, "Characteristic") != cpath) continue;
          if (auto du = ble::Uuid::parse(string_prop(d, "UUID").value_or(""))) chr.descriptors.push_back(*du);
        }
        out.push_back(std::move(chr));
      }
      done(std::move(out));
    });
  }

  asio::awaitable<shell::Result<ble::Bytes>> read(const ble::Characteristic& c) override {
    using R = shell::Result<ble::Bytes>;
    return bus_->on_loop<R>([handle = c.handle](Bus& bus, std::function<void(R)> done) {
      // ReadValue requires an options dictionary, so an empty one is sent.
      bus.call(handle, kCharacteristic, "ReadValue",
               g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
               G_VARIANT_TYPE("(ay)"), [done](GVariant* reply, const GError* error) {
                 if (error) return done(shell::fail(gdbus::error_text(error)));
                 GVariant* value = g_variant_get_child_value(reply, 0);
                 // bytes_of() copies before the reference is released on the next line.
                 done(bytes_of(value));
                 g_variant_unref(value);
               });
    });
  }

  asio::awaitable<shell::Result<void>> write(const ble::Characteristic& c, ble::Bytes value,
                                             ble::WriteKind kind) override {
    using R = shell::Result<void>;
    // "request" makes BlueZ wait for the peripheral's response, while "command" sends without one.
    // The success of a command therefore does not show that the peripheral took the value.
    return bus_->on_loop<R>(
        [handle = c.handle, value = std::move(value), kind](Bus& bus, std::function<void(R)> done) {
          GVariantBuilder options;
          g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
          g_variant_builder_add(
              &options, "{sv}", "type",
              g_variant_new_string(kind == ble::WriteKind::WithResponse ? "request" : "command"));
          bus.call_void(handle, kCharacteristic, "WriteValue",
                        g_variant_new("(@aya{sv})", bytes_variant(value), &options), std::move(done));
        });
  }

  asio::awaitable<shell::Result<void>> subscribe(const ble::Characteristic& c) override {
    // Asking twice is fine: an existing session counts as success.
    return call_void(c.handle, kCharacteristic, "StartNotify", {"org.bluez.Error.InProgress"});
  }
  asio::awaitable<shell::Result<void>> unsubscribe(const ble::Characteristic& c) override {
    return call_void(c.handle, kCharacteristic, "StopNotify", {});
  }

  asio::awaitable<shell::Result<std::shared_ptr<ble::NotificationStream>>> notifications() override {
    using R = shell::Result<std::shared_ptr<ble::NotificationStream>>;
    // The stream gets values from this moment on and starts no notifications itself. Open it
    // before calling subscribe(), or the first values may pass unseen.
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      if (!bus.find(path, kDevice)) return done(shell::fail("device not found"));
      done(bus.open_stream(path));
    });
  }

 private:
  // `interface` and `method` are kept as bare pointers until the job runs, so pass string literals
  // or constants; the path is copied.
  asio::awaitable<shell::Result<void>> call_void(std::string path, const char* interface, const char* method,
                                                 std::vector<std::string> success_errors) {
    using R = shell::Result<void>;
    return bus_->on_loop<R>([path = std::move(path), interface, method, ok = std::move(success_errors)](
                                Bus& bus, std::function<void(R)> done) {
      bus.call_void(path, interface, method, nullptr, std::move(done), ok);
    });
  }

  BusPtr bus_;
  std::string path_;
};

class BluezAdapter final : public ble::Adapter {
 public:
  BluezAdapter(BusPtr bus, std::string path) : bus_(std::move(bus)), path_(std::move(path)) {}

  // BlueZ allows one discovery per client, so starts and stops are counted.
  asio::awaitable<shell::Result<void>> start_scan(std::vector<ble::Uuid> filter) override {
    using R = shell::Result<void>;
    return bus_->on_loop<R>(
        [path = path_, filter = std::move(filter)](Bus& bus, std::function<void(R)> done) {
          // Just the first start reaches BlueZ; while the count is above 0, later ones succeed at
          // once and the first one's filter stays in force.
          if (bus.discovery_refs[path]++ > 0) return done(R{});
          GVariantBuilder uuids;
          g_variant_builder_init(&uuids, G_VARIANT_TYPE("as"));
          for (const auto& u : filter) g_variant_builder_add(&uuids, "s", u.text().c_str());
          GVariantBuilder options;
          g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
          g_variant_builder_add(&options, "{sv}", "Transport", g_variant_new_string("le"));
          g_variant_builder_add(&options, "{sv}", "UUIDs", g_variant_builder_end(&uuids));
          // The outcome of setting the filter is ignored and discovery starts either way, so
          // results may include devices outside the filter.
          bus.call_void(path, kAdapter, "SetDiscoveryFilter", g_variant_new("(a{sv})", &options),
                        [&bus, path, done](R) {
                          bus.call_void(path, kAdapter, "StartDiscovery", nullptr,
                                        [&bus, path, done](R started) {
                                          // Gives the count back on failure; otherwise the next
                                          // start would take discovery for running and do nothing.
                                          if (!started) --bus.discovery_refs[path];
                                          done(std::move(started));
                                        },
                                        {"org.bluez.Error.InProgress"});
                        });
        });
  }

  asio::awaitable<shell::Result<void>> stop_scan() override {
    using R = shell::Result<void>;
    return bus_->on_loop<R>([path = path_](Bus& bus, std::function<void(R)> done) {
      int& refs = bus.discovery_refs[path];
      // A stop without a start succeeds and keeps the count from going below 0. After two starts
      // the count is 2: the first stop lowers it to 1 and returns, the second reaches 0 and ends
      // discovery.
      if (refs == 0) return done(R{});
      if (--refs > 0) return done(R{});
      bus.call_void(path, kAdapter, "StopDiscovery", nullptr, std::move(done));
    });
  }

  asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Peripheral>>>> peripherals() override {
    using R = shell::Result<std::vector<std::shared_ptr<ble::Peripheral>>>;
    // Lists the cached devices that name this adapter, without asking BlueZ. Each call makes new
    // handles, and each of them shares ownership of the Bus.
    return bus_->on_loop<R>([bus_ptr = bus_, path = path_](Bus& bus, std::function<void(R)> done) {
      std::vector<std::shared_ptr<ble::Peripheral>> out;
      for (const auto& dpath : bus.paths_with(kDevice)) {
        if (string_prop(*bus.find(dpath, kDevice), "Adapter") != path) continue;
        out.push_back(std::make_shared<BluezPeripheral>(bus_ptr, dpath));
      }
      done(std::move(out));
    });
  }

 private:
  BusPtr bus_;
  std::string path_;
};

class BluezBackend final : public ble::Backend {
 public:
  explicit BluezBackend(std::optional<std::string> address)
      : bus_(std::make_shared<Bus>(std::move(address))) {}

  asio::awaitable<shell::Result<std::vector<std::shared_ptr<ble::Adapter>>>> adapters() override {
    using R = shell::Result<std::vector<std::shared_ptr<ble::Adapter>>>;
    // Each call lists BlueZ's objects afresh, so it also brings the cache up to date. The
    // connection must be open before refresh(), which makes its call on it.
    return bus_->on_loop<R>([bus_ptr = bus_](Bus& bus, std::function<void(R)> done) {
      if (auto error = bus.ensure_connected()) return done(shell::fail(*error));
      bus.refresh([&bus, bus_ptr, done](shell::Result<void> refreshed) {
        if (!refreshed) return done(shell::fail(refreshed.error()));
        std::vector<std::shared_ptr<ble::Adapter>> out;
        for (const auto& path : bus.paths_with(kAdapter))
          out.push_back(std::make_shared<BluezAdapter>(bus_ptr, path));
        done(std::move(out));
      });
    });
  }

 private:
  BusPtr bus_;
};

}  // namespace

// Starts the loop thread but does not touch the bus yet, so a connection failure shows up in
// adapters(). Without an address the system bus is used.
std::shared_ptr<ble::Backend> make_bluez_backend(std::optional<std::string> bus_address) {
  return std::make_shared<BluezBackend>(std::move(bus_address));
}

}  // namespace bluetooth_motion
