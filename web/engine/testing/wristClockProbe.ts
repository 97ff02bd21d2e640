// A test-only script for the desktop window: bundled by the desktop test and
// the wrist benchmark and run in the real page, it exposes the host-clock
// estimate and the wrist tap time rule over the page's real bridge. The
// product bundle never imports it.
import { invokeOn } from '../../host/invoke';
import { HostClockOffset } from '../hostClockOffset';
import { HOST_CLOCK_COMMAND, HostClockSync } from '../hostClockSync';
import { wristTapTime } from '../wristTap';

interface ProbeWindow {
  __wristClockProbe?: {
    /** A fresh estimate refreshed over the real bridge, as the wrist inputs hold it. */
    makeSync: () => HostClockSync;
    HostClockOffset: typeof HostClockOffset;
    wristTapTime: typeof wristTapTime;
    command: string;
  };
}

(window as ProbeWindow).__wristClockProbe = {
  makeSync: () => new HostClockSync({
    invoke: () => window.__HOST__ && invokeOn(window.__HOST__, HOST_CLOCK_COMMAND),
    now: () => performance.now(),
    available: () => window.__HOST__ !== undefined,
  }),
  HostClockOffset,
  wristTapTime,
  command: HOST_CLOCK_COMMAND,
};
