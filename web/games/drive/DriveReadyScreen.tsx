// The drive game's ready screen: a still preview of the road, the task's
// introduction, the common choices, the run's goal and the start button.
import { DriveBpmEntry, DriveChoiceRow, difficultyChoices, durationChoices, speedChoices } from './DriveChoices';
import { DriveScene } from './DriveScene';
import { driveModes, driveTaskOf, driveTaskTitle, driveTasks, type DriveSettings } from './driveSettings';
import { chooseDriveBpm, chooseDriveDifficulty, chooseDriveTask, drivePreviewSnapshot, driveTaskTexts } from './driveSetup';
import { driveGoal } from './driveSummary';

export interface DriveReadyScreenProps {
  settings: DriveSettings;
  setSettings: (settings: DriveSettings) => void;
  start: () => void;
  openSettings: () => void;
  inert?: boolean;
}

export function DriveReadyScreen({ settings, setSettings, start, openSettings, inert }: DriveReadyScreenProps) {
  const task = driveTaskOf(settings);
  const texts = driveTaskTexts(settings);
  const modeTitle = driveModes.find((m) => m.value === settings.mode)?.title ?? '';
  return (
    <section className="drive-ready" aria-label="节奏驾车准备" inert={inert}>
      <figure className="drive-ready-preview" aria-label="赛车场景预览">
        <div className="drive-ready-scene">
          <DriveScene snapshot={drivePreviewSnapshot(settings)} config={settings} active={false} />
        </div>
        <figcaption>
          场景预览 · {modeTitle}
        </figcaption>
      </figure>
      <div className="drive-ready-panel">
        <div className="drive-ready-intro">
          <small>{driveTaskTitle(settings)}</small>
          <h2>{texts.headline}</h2>
          <p>{texts.intro}</p>
        </div>
        <DriveChoiceRow
          title="玩法"
          choices={driveTasks.map((t) => ({ value: t.value, label: t.title }))}
          current={task}
          onChoose={(value) => {
            if (value !== task) setSettings(chooseDriveTask(settings, value));
          }}
        />
        <DriveChoiceRow title="难度" choices={difficultyChoices} current={settings.difficulty} onChoose={(d) => setSettings(chooseDriveDifficulty(settings, d))} />
        <DriveChoiceRow title="车速" choices={speedChoices} current={settings.speed} onChoose={(speed) => setSettings({ ...settings, speed })} />
        <DriveChoiceRow
          title="时长"
          choices={durationChoices}
          current={settings.durationSeconds}
          onChoose={(durationSeconds) => setSettings({ ...settings, durationSeconds })}
        />
        {task === 'rhythm' && <DriveBpmEntry bpm={settings.bpm} onChange={(text) => setSettings(chooseDriveBpm(settings, text))} />}
        <div className="drive-ready-actions">
          <p className="drive-ready-goal">
            本局目标 <strong>{driveGoal(settings, []).label}</strong>
          </p>
          <button type="button" className="drive-start" onClick={start}>
            开始驾车 →
          </button>
          <button type="button" onClick={openSettings}>
            更多设置
          </button>
        </div>
      </div>
    </section>
  );
}
