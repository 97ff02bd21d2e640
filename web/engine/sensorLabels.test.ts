import { batteryLabel, batteryPercentFromMillivolts, sensorNumber, signalLabel } from './sensorLabels';

describe('battery', () => {
  it.each<[unknown, number | undefined]>([
    [2499, undefined], [2500, 0], [3400, 0], [3500, 3], [3650, 8], [3725, 15], [3800, 33], [4000, 78],
    [4199, 100], [4500, 100], [4501, undefined], ['3800', undefined], [NaN, undefined], [3799.6, 33],
  ])('%o mV is %o %%', (mv, percent) => {
    expect(batteryPercentFromMillivolts(mv)).toBe(percent);
  });

  it.each([
    [{ batteryMillivolts: 3900, batteryPercent: 10 }, '58%'],
    [{ batteryPercent: 0 }, '电量 --'],
    [{ batteryPercent: 64.4 }, '64%'],
    [{ batteryPercent: 101 }, '电量 --'],
    [{ batteryMillivolts: 2000, batteryPercent: 40 }, '40%'],
    [{ batteryPercent: 80, batteryCharging: true }, '80% · 充电中'],
    [{ batteryPercent: 80, externalPower: true }, '80%'],
    [{}, '电量 --'],
  ])('batteryLabel(%o) is %s', (battery, label) => {
    expect(batteryLabel(battery)).toBe(label);
  });
});

describe('signal and number', () => {
  it.each<[number | null | undefined, string]>([[-60, '信号强'], [-40, '信号强'], [-61, '信号中等'], [-75, '信号中等'], [-76, '信号较弱'], [null, '信号未知'], [undefined, '信号未知']])(
    'signalLabel(%o) is %s', (rssi, label) => {
      expect(signalLabel(rssi)).toBe(label);
    },
  );

  it.each([[{ id: 'aa:bb:cc:dd:ee:ff', shortId: '' }, 'E:FF'], [{ id: 'x', shortId: '07' }, '07']])('sensorNumber(%o) is %s', (d, n) => {
    expect(sensorNumber(d)).toBe(n);
  });
});
