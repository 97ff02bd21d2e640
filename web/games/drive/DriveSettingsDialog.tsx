// Every drive choice plus the input-device panels, in a modal panel. The
// choices are locked during a run; the device section stays usable.
import { useEffect, useRef } from 'react';
import { DualSensorPicker } from '../../engine/DualSensorPicker';
import { RhythmPedalSettings } from '../../engine/RhythmPedalSettings';
import { loadKeyBindings, loadPedalBindings } from '../../engine/keyBindings';
import { keyLabel, pedalKeyLabel } from '../../engine/keyCodes';
import { DriveBpmEntry, DriveChoiceRow, difficultyChoices, durationChoices, speedChoices } from './DriveChoices';
import { driveModes, driveTaskOf, driveTasks, type DriveMode, type DriveSettings } from './driveSettings';
import { chooseDriveBpm, chooseDriveDifficulty, chooseDriveTask, newDriveRoute } from './driveSetup';

export interface DriveSettingsDialogProps {
  settings: DriveSettings;
  setSettings: (settings: DriveSettings) => void;
  running: boolean;
  close: () => void;
}

/** The line naming the keys that steer in a mode; the bindings are read afresh each time. */
export function driveInputLine(mode: DriveMode): string {
  if (mode === 'single') return '单掌设备、空格键、任一已绑定踏板或屏幕按钮均可换道。';
  if (mode === 'pedals') {
    const pedals = loadPedalBindings();
    return `左踏板：${pedalKeyLabel(pedals.left)}；右踏板：${pedalKeyLabel(pedals.right)}。`;
  }
  const keys = loadKeyBindings();
  return `左右按键：${keyLabel(keys.left)}、${keyLabel(keys.right)}；也可使用已绑定的左右手掌设备或踏板。`;
}

const detailed = <V extends string>(options: { value: V; title: string; detail: string }[]) =>
  options.map((o) => ({ value: o.value, name: o.title, label: <><strong>{o.title}</strong><small>{o.detail}</small></> }));

export function DriveSettingsDialog({ settings, setSettings, running, close }: DriveSettingsDialogProps) {
  const closeRef = useRef<HTMLButtonElement>(null);
  const task = driveTaskOf(settings);
  const runningAtOpen = useRef(running);

  useEffect(() => {
    if (!runningAtOpen.current) closeRef.current?.focus();
  }, []);

  return (
    <div className="drive-dialog-backdrop" onClick={(e) => e.target === e.currentTarget && close()}>
      <div className="drive-dialog" role="dialog" aria-modal="true" aria-label="驾车设置">
        <header className="drive-dialog-header">
          <div>
            <small>节奏驾车</small>
            <h2>训练设置</h2>
          </div>
          <button ref={closeRef} type="button" className="drive-dialog-close" aria-label="关闭设置" onClick={close}>
            ×
          </button>
        </header>
        <fieldset className="drive-dialog-choices" disabled={running}>
          <DriveChoiceRow title="练习任务" choices={detailed(driveTasks)} current={task} onChoose={(value) => setSettings(chooseDriveTask(settings, value))} />
          <DriveChoiceRow title="控制模式" choices={detailed(driveModes)} current={settings.mode} onChoose={(mode) => setSettings({ ...settings, mode })} />
          <DriveChoiceRow title="难度预设" choices={difficultyChoices} current={settings.difficulty} onChoose={(d) => setSettings(chooseDriveDifficulty(settings, d))} />
          <DriveChoiceRow title="道路速度" choices={speedChoices} current={settings.speed} onChoose={(speed) => setSettings({ ...settings, speed })} />
          <DriveChoiceRow
            title="每局时长"
            choices={durationChoices}
            current={settings.durationSeconds}
            onChoose={(durationSeconds) => setSettings({ ...settings, durationSeconds })}
          />
          {task === 'rhythm' && <DriveBpmEntry bpm={settings.bpm} onChange={(text) => setSettings(chooseDriveBpm(settings, text))} />}
          {task === 'free' && (
            <DriveChoiceRow
              title="速度进程"
              choices={[{ value: 'fixed' as const, label: '固定难度' }, { value: 'ramp' as const, label: '原版持续加速' }]}
              current={settings.progression}
              onChoose={(progression) => setSettings({ ...settings, progression })}
            />
          )}
          <DriveChoiceRow
            title="道路路线"
            choices={[{ value: 'fixed' as const, label: '固定路线' }, { value: 'random' as const, label: '随机路线' }]}
            current={settings.route}
            onChoose={(route) => setSettings({ ...settings, route })}
          />
          <button type="button" className="drive-new-route" onClick={() => setSettings(newDriveRoute(settings))}>
            换一条新路线
          </button>
        </fieldset>
        <details className="drive-dialog-devices">
          <summary>输入设备与按键</summary>
          {(settings.mode === 'hands' || settings.mode === 'dual') && <DualSensorPicker />}
          <RhythmPedalSettings />
          <p>{driveInputLine(settings.mode)}</p>
        </details>
        <footer className="drive-dialog-footer">
          <button type="button" onClick={close}>
            完成设置
          </button>
        </footer>
      </div>
    </div>
  );
}
