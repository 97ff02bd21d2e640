#!/usr/bin/python3
"""A small stand-in for BlueZ on a private bus: one adapter and two wrist
sensors with the motion service and a battery, plus a control object the
tests use to make a sensor tap and to read what was written to it."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BLUEZ = "org.bluez"
PROPS = "org.freedesktop.DBus.Properties"
OM = "org.freedesktop.DBus.ObjectManager"
MOTION_SERVICE = "8a7e1000-86ef-4b58-8be5-1f3c6b7eaa01"
MOTION = "8a7e1001-86ef-4b58-8be5-1f3c6b7eaa01"
SELECTION = "8a7e1002-86ef-4b58-8be5-1f3c6b7eaa01"
STATUS = "8a7e1003-86ef-4b58-8be5-1f3c6b7eaa01"
BATTERY_SERVICE = "0000180f-0000-1000-8000-00805f9b34fb"
BATTERY_LEVEL = "00002a19-0000-1000-8000-00805f9b34fb"
ADAPTER_PATH = "/org/bluez/hci0"


class Object(dbus.service.Object):
    def __init__(self, manager, path, interface, props):
        super().__init__(manager.bus, path)
        self.manager = manager
        self.path = path
        self.interface = interface
        self.props = props

    def set(self, name, value):
        self.props[name] = value
        self.PropertiesChanged(self.interface, {name: value}, [])

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props if interface == self.interface else {}

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Characteristic(Object):
    def __init__(self, manager, path, service, uuid, flags, value):
        super().__init__(manager, path, "org.bluez.GattCharacteristic1", {
            "UUID": uuid, "Service": dbus.ObjectPath(service),
            "Flags": dbus.Array(flags, signature="s"),
            "Notifying": dbus.Boolean(False), "Value": dbus.Array(value, signature="y")})
        self.writes = []

    @dbus.service.method("org.bluez.GattCharacteristic1", in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        return dbus.Array(self.props["Value"], signature="y")

    @dbus.service.method("org.bluez.GattCharacteristic1", in_signature="aya{sv}")
    def WriteValue(self, value, options):
        kind = str(options.get("type", "request"))
        self.writes.append("%s %s" % ("".join("%02x" % b for b in value), kind))

    @dbus.service.method("org.bluez.GattCharacteristic1")
    def StartNotify(self):
        if self.props["Notifying"]:
            raise dbus.DBusException("Already notifying", name="org.bluez.Error.InProgress")
        self.set("Notifying", dbus.Boolean(True))

    @dbus.service.method("org.bluez.GattCharacteristic1")
    def StopNotify(self):
        self.set("Notifying", dbus.Boolean(False))

    def notify(self, value):
        if self.props["Notifying"]:
            self.set("Value", dbus.Array(value, signature="y"))


class Device(Object):
    def __init__(self, manager, suffix, name):
        address = "C4:5E:12:00:00:" + suffix
        path = ADAPTER_PATH + "/dev_" + address.replace(":", "_")
        super().__init__(manager, path, "org.bluez.Device1", {
            "Address": address, "Alias": "alias " + name, "Name": name,
            "Adapter": dbus.ObjectPath(ADAPTER_PATH),
            "UUIDs": dbus.Array([MOTION_SERVICE], signature="s"),
            "ManufacturerData": dbus.Dictionary(
                {dbus.UInt16(0xFFFF): dbus.Array([0x43, 0x56, 0x02, 0x50, int(suffix, 16), 0x00, 0xB8, 0x0B, 0x04],
                                                 signature="y", variant_level=1)},
                signature="qv"),
            "RSSI": dbus.Int16(-55), "Connected": dbus.Boolean(False), "ServicesResolved": dbus.Boolean(False)})
        self.gatt = []
        self.chars = {}

    def build_gatt(self):
        svc = self.path + "/service0010"
        self.gatt.append(Object(self.manager, svc, "org.bluez.GattService1", {
            "UUID": MOTION_SERVICE, "Device": dbus.ObjectPath(self.path), "Primary": dbus.Boolean(True)}))
        bsvc = self.path + "/service0020"
        self.gatt.append(Object(self.manager, bsvc, "org.bluez.GattService1", {
            "UUID": BATTERY_SERVICE, "Device": dbus.ObjectPath(self.path), "Primary": dbus.Boolean(True)}))
        for handle, service, uuid, flags, value in (
                ("0011", svc, MOTION, ["notify"], []),
                ("0013", svc, SELECTION, ["write"], []),
                ("0015", svc, STATUS, ["read", "notify"], [0x01, 0x50, 0xB8, 0x0B, 0x04]),
                ("0021", bsvc, BATTERY_LEVEL, ["read", "notify"], [0x50])):
            c = Characteristic(self.manager, service + "/char" + handle, service, uuid, flags, value)
            self.gatt.append(c)
            self.chars[uuid] = c
        for o in self.gatt:
            self.manager.added(o)

    @dbus.service.method("org.bluez.Device1")
    def Connect(self):
        if self.props["Connected"]:
            return
        self.set("Connected", dbus.Boolean(True))
        if not self.gatt:
            self.build_gatt()
        self.set("ServicesResolved", dbus.Boolean(True))

    @dbus.service.method("org.bluez.Device1")
    def Disconnect(self):
        self.set("ServicesResolved", dbus.Boolean(False))
        self.set("Connected", dbus.Boolean(False))


class Adapter(Object):
    def __init__(self, manager):
        super().__init__(manager, ADAPTER_PATH, "org.bluez.Adapter1", {
            "Address": "00:1A:7D:DA:71:13", "Powered": dbus.Boolean(True), "Discovering": dbus.Boolean(False)})
        self.devices = {}
        self.discoveries = 0

    @dbus.service.method("org.bluez.Adapter1", in_signature="a{sv}")
    def SetDiscoveryFilter(self, options):
        if str(options.get("Transport", "")) != "le":
            raise dbus.DBusException("expected an LE filter", name="org.bluez.Error.InvalidArguments")

    @dbus.service.method("org.bluez.Adapter1")
    def StartDiscovery(self):
        if self.props["Discovering"]:
            raise dbus.DBusException("Operation already in progress", name="org.bluez.Error.InProgress")
        self.discoveries += 1
        self.set("Discovering", dbus.Boolean(True))
        for suffix, name in (("01", "CV Sensor 01"), ("02", "CV Sensor 02")):
            if suffix not in self.devices:
                self.devices[suffix] = Device(self.manager, suffix, name)
                self.manager.added(self.devices[suffix])

    @dbus.service.method("org.bluez.Adapter1")
    def StopDiscovery(self):
        if not self.props["Discovering"]:
            raise dbus.DBusException("No discovery started", name="org.bluez.Error.Failed")
        self.set("Discovering", dbus.Boolean(False))


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/")
        self.bus = bus
        self.objects = {}
        self.adapter = Adapter(self)
        self.added(self.adapter, announce=False)

    def added(self, obj, announce=True):
        self.objects[obj.path] = obj
        if announce:
            self.InterfacesAdded(dbus.ObjectPath(obj.path), {obj.interface: obj.props})

    def removed(self, obj):
        del self.objects[obj.path]
        obj.remove_from_connection()
        self.InterfacesRemoved(dbus.ObjectPath(obj.path), [obj.interface])

    @dbus.service.method(OM, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return {dbus.ObjectPath(p): {o.interface: o.props} for p, o in self.objects.items()}

    @dbus.service.signal(OM, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OM, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class Control(dbus.service.Object):
    """What the tests ask of the fake: taps, writes, a vanishing sensor."""

    def __init__(self, bus, manager):
        super().__init__(bus, "/tempovia/fake")
        self.manager = manager

    def device(self, suffix):
        return self.manager.adapter.devices[suffix]

    @dbus.service.method("org.tempovia.FakeBluez", in_signature="sq")
    def Tap(self, suffix, sequence):
        frame = [0x01, 0x01, sequence & 0xFF, sequence >> 8, 0x10, 0x27, 0, 0, 0x58, 0x2B, 0, 0, 0, 0, 0x50, 0]
        self.device(suffix).chars[MOTION].notify(frame)

    @dbus.service.method("org.tempovia.FakeBluez", in_signature="s", out_signature="as")
    def Writes(self, suffix):
        return self.device(suffix).chars[SELECTION].writes

    @dbus.service.method("org.tempovia.FakeBluez", in_signature="s", out_signature="b")
    def MotionNotifying(self, suffix):
        return bool(self.device(suffix).chars[MOTION].props["Notifying"])

    @dbus.service.method("org.tempovia.FakeBluez", out_signature="b")
    def Discovering(self):
        return bool(self.manager.adapter.props["Discovering"])

    @dbus.service.method("org.tempovia.FakeBluez", in_signature="s")
    def Remove(self, suffix):
        dev = self.manager.adapter.devices.pop(suffix)
        for o in dev.gatt:
            self.manager.removed(o)
        self.manager.removed(dev)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = Manager(bus)
    Control(bus, manager)
    bus.request_name("org.tempovia.FakeBluezControl")
    bus.request_name(BLUEZ)  # last: the tests wait for this name
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
