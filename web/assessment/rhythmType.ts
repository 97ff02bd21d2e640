// The five kinds of beat-keeping the assessment tells apart; the profile and
// its texts both name them.
export type RhythmType = 'steady' | 'rush' | 'drag' | 'unsteady' | 'lost';
