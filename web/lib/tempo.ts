/** The tempo a round has when nothing chose another, and a record without one was played at. */
export const DEFAULT_BPM = 54;
