// Rows of toggle buttons and the beat entry shared by the two setup screens.
import type { ReactNode } from 'react';
import { driveDifficultyLabels, driveSpeedLabels, type DriveSpeed } from './driveSettings';
import { driveDurationLabel, driveDurations } from './driveSetup';

export interface DriveChoice<V> {
  value: V;
  label: ReactNode;
  name?: string;
}

export function DriveChoiceRow<V>({ title, choices, current, onChoose }: {
  title: string;
  choices: DriveChoice<V>[];
  current: V;
  onChoose: (value: V) => void;
}) {
  return (
    <div className="drive-choice" role="group" aria-label={title}>
      <span className="drive-choice-title">{title}</span>
      <div className="drive-choice-options">
        {choices.map((choice) => (
          <button
            key={String(choice.value)}
            type="button"
            aria-pressed={choice.value === current}
            aria-label={choice.name}
            className={choice.value === current ? 'is-selected' : undefined}
            onClick={() => onChoose(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function DriveBpmEntry({ bpm, onChange }: { bpm: number; onChange: (text: string) => void }) {
  return (
    <label className="drive-choice drive-bpm">
      <span className="drive-choice-title">节拍速度</span>
      <input type="number" min={30} max={100} value={bpm} aria-label="节拍速度" onChange={(e) => onChange(e.target.value)} />
      <span>BPM</span>
    </label>
  );
}

export const difficultyChoices: DriveChoice<number>[] = [1, 2, 3].map((value) => ({ value, label: driveDifficultyLabels[value] }));
export const speedChoices: DriveChoice<DriveSpeed>[] = (Object.keys(driveSpeedLabels) as DriveSpeed[]).map((value) => ({ value, label: driveSpeedLabels[value] }));
export const durationChoices: DriveChoice<number>[] = driveDurations.map((value) => ({ value, label: driveDurationLabel(value) }));
