// Colour of each timing type's name on the report and its PDF.
import type { RhythmType } from './rhythmType';

export const reportTypeColors: Readonly<Record<RhythmType, string>> = {
  steady: '#7ff0bd',
  rush: '#4aa3ff',
  drag: '#ff6b5e',
  unsteady: '#ffe08a',
  lost: '#ffb19f',
};
