from __future__ import annotations
import collections.abc
import numpy
import numpy.typing
import os
import typing
__all__: list[str] = ['ARROW', 'BoundingBox', 'BoundingBoxBinIndices2D', 'BoundingBoxBinIndices3D', 'BoundingBoxCoordinate2D', 'BoundingBoxCoordinate3D', 'CDF', 'CSV', 'ConfigType', 'ConfigWire', 'Config_1D_Fast', 'Config_1D_Precise', 'Config_1D_Tiny', 'Config_2D_Fast', 'Config_2D_Precise', 'Config_3D_Fast', 'Config_3D_Precise', 'Config_4D_Fast', 'Config_4D_Precise', 'Double', 'ExportFormat', 'FPHArray', 'FPH_dtype', 'Finite', 'Float', 'GridAxisSpec', 'GridCell', 'GridInterval', 'GridQuery', 'GridResult', 'GridScaling', 'Int32', 'Int64', 'IntervalKind', 'KeldrixHeader', 'KeldrixOptions', 'KeldrixReader', 'Linear', 'MinMax', 'MinMaxResult', 'MinMaxResultVector', 'Multiplicative', 'NegInf', 'PARQUET', 'Percentile', 'PosInf', 'TopK', 'TopKResult', 'TopKResultVector', 'XF', 'XP', 'XT', 'buildFPHArray', 'export_tree', 'generate', 'generate_1DxF', 'generate_1DxP', 'generate_1DxT', 'generate_2DxF', 'generate_2DxP', 'generate_3DxF', 'generate_3DxP', 'generate_3DxPc', 'generate_4DxF', 'generate_4DxP', 'generate_4DxPc', 'merge_keldrix', 'merge_keldrix_to_file', 'read', 'write']
class FPH_dtype:
    """
    Members:
    
      Double
    
      Float
    
      Int32
    
      Int64
    """
    Double: typing.ClassVar[FPH_dtype]
    Float: typing.ClassVar[FPH_dtype]
    Int32: typing.ClassVar[FPH_dtype]
    Int64: typing.ClassVar[FPH_dtype]
    __members__: typing.ClassVar[dict[str, FPH_dtype]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class FPHArray:
    @property
    def _array(self) -> typing.Any:
        ...
    @property
    def length(self) -> int:
        ...
    @property
    def type(self) -> FPH_dtype:
        ...
    @property
    def values(self) -> typing.Any:
        ...
class ConfigType:
    """
    Keldrix generation config type
    
    Members:
    
      XP
    
      XF
    
      XT
    """
    XF: typing.ClassVar[ConfigType]
    XP: typing.ClassVar[ConfigType]
    XT: typing.ClassVar[ConfigType]
    __members__: typing.ClassVar[dict[str, ConfigType]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class KeldrixOptions:
    """
    Options for generating Keldrix buffers
    """
    def __init__(self) -> None:
        ...
    @property
    def default_mode(self) -> bool:
        """
        Whether to use default mode for generation
        """
    @default_mode.setter
    def default_mode(self, arg0: bool) -> None:
        ...
    @property
    def dimensions(self) -> int:
        """
        Number of dimensions for the Keldrix buffer
        """
    @dimensions.setter
    def dimensions(self, arg0: typing.SupportsInt) -> None:
        ...
    @property
    def type(self) -> ConfigType:
        """
        Keldrix generation config type
        """
    @type.setter
    def type(self, arg1: ConfigType) -> None:
        ...
class ConfigWire:
    """
    Keldrix configuration types
    
    Members:
    
      Config_1D_Tiny
    
      Config_1D_Fast
    
      Config_1D_Precise
    
      Config_2D_Fast
    
      Config_2D_Precise
    
      Config_3D_Fast
    
      Config_3D_Precise
    
      Config_4D_Fast
    
      Config_4D_Precise
    """
    Config_1D_Fast: typing.ClassVar[ConfigWire]
    Config_1D_Precise: typing.ClassVar[ConfigWire]
    Config_1D_Tiny: typing.ClassVar[ConfigWire]
    Config_2D_Fast: typing.ClassVar[ConfigWire]
    Config_2D_Precise: typing.ClassVar[ConfigWire]
    Config_3D_Fast: typing.ClassVar[ConfigWire]
    Config_3D_Precise: typing.ClassVar[ConfigWire]
    Config_4D_Fast: typing.ClassVar[ConfigWire]
    Config_4D_Precise: typing.ClassVar[ConfigWire]
    __members__: typing.ClassVar[dict[str, ConfigWire]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class KeldrixHeader:
    """
    Parsed Keldrix header
    """
    def __repr__(self) -> str:
        ...
    @property
    def config(self) -> ConfigWire:
        """
        Configuration enum
        """
    @property
    def data_types(self) -> typing.Annotated[list[int], "FixedSize(4)"]:
        """
        Array of data type
        """
    @property
    def dims(self) -> int:
        """
        Number of dimensions in the Keldrix, derived from the configuration.
        """
    @property
    def header_length(self) -> int:
        """
        Header length in bytes
        """
    @property
    def m_width(self) -> int:
        """
        Number of Magnitude Bits
        """
    @property
    def nan_count(self) -> int:
        ...
    @property
    def neg_inf_count(self) -> int:
        ...
    @property
    def neg_zero_count(self) -> int:
        ...
    @property
    def node_width(self) -> int:
        """
        Top Level Node width
        """
    @property
    def payload_length(self) -> int:
        """
        Length of the payload in bytes
        """
    @property
    def pos_inf_count(self) -> int:
        ...
    @property
    def pos_zero_count(self) -> int:
        ...
    @property
    def precision_bits(self) -> int:
        """
        Number of Precision bits
        """
    @property
    def trie_count(self) -> int:
        """
        Total count in trie
        """
    @property
    def version(self) -> int:
        """
        Format version
        """
class KeldrixReader:
    """
    Reader for Keldrix serialized buffers
    """
    @property
    def bit_length(self) -> int:
        """
        Bit length used by Keldrix
        """
    @property
    def dims(self) -> int:
        """
        Number of dimensions contained in the buffer.
        """
    @property
    def header(self) -> KeldrixHeader:
        """
        Parsed Keldrix header.
        """
    @property
    def type(self) -> int:
        """
        Active KeldrixType alternative index (-1 if empty).
        """
class TopKResult:
    @property
    def count(self) -> int:
        ...
    @property
    def internal_representation(self) -> int:
        ...
    @property
    def lower_bound(self) -> float:
        ...
    @property
    def upper_bound(self) -> float:
        ...
class TopKResultVector:
    def __bool__(self) -> bool:
        """
        Check whether the list is nonempty
        """
    @typing.overload
    def __delitem__(self, arg0: typing.SupportsInt) -> None:
        """
        Delete the list elements at index ``i``
        """
    @typing.overload
    def __delitem__(self, arg0: slice) -> None:
        """
        Delete list elements using a slice object
        """
    @typing.overload
    def __getitem__(self, s: slice) -> TopKResultVector:
        """
        Retrieve list elements using a slice object
        """
    @typing.overload
    def __getitem__(self, arg0: typing.SupportsInt) -> TopKResult:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: TopKResultVector) -> None:
        """
        Copy constructor
        """
    @typing.overload
    def __init__(self, arg0: collections.abc.Iterable) -> None:
        ...
    def __iter__(self) -> collections.abc.Iterator[TopKResult]:
        ...
    def __len__(self) -> int:
        ...
    @typing.overload
    def __setitem__(self, arg0: typing.SupportsInt, arg1: TopKResult) -> None:
        ...
    @typing.overload
    def __setitem__(self, arg0: slice, arg1: TopKResultVector) -> None:
        """
        Assign list elements using a slice object
        """
    def append(self, x: TopKResult) -> None:
        """
        Add an item to the end of the list
        """
    def clear(self) -> None:
        """
        Clear the contents
        """
    @typing.overload
    def extend(self, L: TopKResultVector) -> None:
        """
        Extend the list by appending all the items in the given list
        """
    @typing.overload
    def extend(self, L: collections.abc.Iterable) -> None:
        """
        Extend the list by appending all the items in the given list
        """
    def insert(self, i: typing.SupportsInt, x: TopKResult) -> None:
        """
        Insert an item at a given position.
        """
    @typing.overload
    def pop(self) -> TopKResult:
        """
        Remove and return the last item
        """
    @typing.overload
    def pop(self, i: typing.SupportsInt) -> TopKResult:
        """
        Remove and return the item at index ``i``
        """
class TopK:
    """
        Class to calculate top-k elements from a trie structure where k is the
        percentage of the total elements.
        The trie is expected to be serialized in a specific format. Currently
        supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
        with a valid buffer containing the serialized trie data. Unsupported trie
        configurations will throw an error.
        
    """
    def __init__(self, buffer: bytes) -> None:
        ...
    def top_k(self, k: typing.SupportsFloat) -> TopKResultVector:
        """
            Get the top-k elements from the trie.
            Args:
              k (float): The percentage of the total elements to retrieve as top-k.
            Returns:
              TopKResultVector: A vector containing the top-k elements.
        """
class MinMax:
    """
        Class to calculate min and max values from a trie structure.
        The trie is expected to be serialized in a specific format. Currently
        supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
        with a valid buffer containing the serialized trie data. Unsupported trie
        configurations will throw an error.
        
    """
    def __init__(self, buffer: bytes) -> None:
        ...
    @property
    def max(self) -> MinMaxResultVector:
        """
            Get the max value from the trie.
            @return The calculated max value. Returns inf if the max cannot be
            calculated. Should not occur unless the trie is empty.
        """
    @property
    def max_value(self) -> MinMaxResultVector:
        """
            Get the largest value that is set in the histogram.
            @return The calculated max value. Returns inf if the max cannot be
            calculated. Should not occur unless the histogram is empty.
        """
    @property
    def min(self) -> MinMaxResultVector:
        """
            Get the min value from the trie.
            @return The calculated min value. Returns -inf if the min cannot be
            calculated. Should not occur unless the trie is empty.
        """
    @property
    def min_value(self) -> MinMaxResultVector:
        """
            Get the smallest value that is set in the histogram.
            @return The calculated min value. Returns -inf if the min cannot be
            calculated. Should not occur unless the histogram is empty.
        """
class MinMaxResult:
    @property
    def bin_count(self) -> int:
        ...
    @property
    def lower_bound(self) -> float:
        ...
    @property
    def upper_bound(self) -> float:
        ...
class MinMaxResultVector:
    def __bool__(self) -> bool:
        """
        Check whether the list is nonempty
        """
    @typing.overload
    def __delitem__(self, arg0: typing.SupportsInt) -> None:
        """
        Delete the list elements at index ``i``
        """
    @typing.overload
    def __delitem__(self, arg0: slice) -> None:
        """
        Delete list elements using a slice object
        """
    @typing.overload
    def __getitem__(self, s: slice) -> MinMaxResultVector:
        """
        Retrieve list elements using a slice object
        """
    @typing.overload
    def __getitem__(self, arg0: typing.SupportsInt) -> MinMaxResult:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: MinMaxResultVector) -> None:
        """
        Copy constructor
        """
    @typing.overload
    def __init__(self, arg0: collections.abc.Iterable) -> None:
        ...
    def __iter__(self) -> collections.abc.Iterator[MinMaxResult]:
        ...
    def __len__(self) -> int:
        ...
    @typing.overload
    def __setitem__(self, arg0: typing.SupportsInt, arg1: MinMaxResult) -> None:
        ...
    @typing.overload
    def __setitem__(self, arg0: slice, arg1: MinMaxResultVector) -> None:
        """
        Assign list elements using a slice object
        """
    def append(self, x: MinMaxResult) -> None:
        """
        Add an item to the end of the list
        """
    def clear(self) -> None:
        """
        Clear the contents
        """
    @typing.overload
    def extend(self, L: MinMaxResultVector) -> None:
        """
        Extend the list by appending all the items in the given list
        """
    @typing.overload
    def extend(self, L: collections.abc.Iterable) -> None:
        """
        Extend the list by appending all the items in the given list
        """
    def insert(self, i: typing.SupportsInt, x: MinMaxResult) -> None:
        """
        Insert an item at a given position.
        """
    @typing.overload
    def pop(self) -> MinMaxResult:
        """
        Remove and return the last item
        """
    @typing.overload
    def pop(self, i: typing.SupportsInt) -> MinMaxResult:
        """
        Remove and return the item at index ``i``
        """
class BoundingBoxCoordinate2D:
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, min_x: typing.SupportsFloat, max_x: typing.SupportsFloat, min_y: typing.SupportsFloat, max_y: typing.SupportsFloat) -> None:
        ...
    @property
    def max_x(self) -> float:
        ...
    @max_x.setter
    def max_x(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def max_y(self) -> float:
        ...
    @max_y.setter
    def max_y(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def min_x(self) -> float:
        ...
    @min_x.setter
    def min_x(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def min_y(self) -> float:
        ...
    @min_y.setter
    def min_y(self, arg1: typing.SupportsFloat) -> None:
        ...
class BoundingBoxBinIndices2D:
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, min_x: typing.SupportsInt, max_x: typing.SupportsInt, min_y: typing.SupportsInt, max_y: typing.SupportsInt) -> None:
        ...
    def x_max_match_flag(self) -> None:
        ...
    def x_min_match_flag(self) -> None:
        ...
    def y_max_match_flag(self) -> None:
        ...
    def y_min_match_flag(self) -> None:
        ...
    @property
    def is_perfect_match(self) -> bool:
        ...
    @property
    def is_x_max_match(self) -> bool:
        ...
    @property
    def is_x_min_match(self) -> bool:
        ...
    @property
    def is_y_max_match(self) -> bool:
        ...
    @property
    def is_y_min_match(self) -> bool:
        ...
    @property
    def max_x(self) -> int:
        ...
    @max_x.setter
    def max_x(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def max_y(self) -> int:
        ...
    @max_y.setter
    def max_y(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def min_x(self) -> int:
        ...
    @min_x.setter
    def min_x(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def min_y(self) -> int:
        ...
    @min_y.setter
    def min_y(self, arg1: typing.SupportsInt) -> None:
        ...
class BoundingBoxCoordinate3D:
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, min_x: typing.SupportsFloat, max_x: typing.SupportsFloat, min_y: typing.SupportsFloat, max_y: typing.SupportsFloat, min_z: typing.SupportsFloat, max_z: typing.SupportsFloat) -> None:
        ...
    @property
    def max_x(self) -> float:
        ...
    @max_x.setter
    def max_x(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def max_y(self) -> float:
        ...
    @max_y.setter
    def max_y(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def max_z(self) -> float:
        ...
    @max_z.setter
    def max_z(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def min_x(self) -> float:
        ...
    @min_x.setter
    def min_x(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def min_y(self) -> float:
        ...
    @min_y.setter
    def min_y(self, arg1: typing.SupportsFloat) -> None:
        ...
    @property
    def min_z(self) -> float:
        ...
    @min_z.setter
    def min_z(self, arg1: typing.SupportsFloat) -> None:
        ...
class BoundingBoxBinIndices3D:
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, min_x: typing.SupportsInt, max_x: typing.SupportsInt, min_y: typing.SupportsInt, max_y: typing.SupportsInt, min_z: typing.SupportsInt, max_z: typing.SupportsInt) -> None:
        ...
    def x_max_match_flag(self) -> None:
        ...
    def x_min_match_flag(self) -> None:
        ...
    def y_max_match_flag(self) -> None:
        ...
    def y_min_match_flag(self) -> None:
        ...
    def z_max_match_flag(self) -> None:
        ...
    def z_min_match_flag(self) -> None:
        ...
    @property
    def is_perfect_match(self) -> bool:
        ...
    @property
    def is_x_max_match(self) -> bool:
        ...
    @property
    def is_x_min_match(self) -> bool:
        ...
    @property
    def is_y_max_match(self) -> bool:
        ...
    @property
    def is_y_min_match(self) -> bool:
        ...
    @property
    def is_z_max_match(self) -> bool:
        ...
    @property
    def is_z_min_match(self) -> bool:
        ...
    @property
    def max_x(self) -> int:
        ...
    @max_x.setter
    def max_x(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def max_y(self) -> int:
        ...
    @max_y.setter
    def max_y(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def max_z(self) -> int:
        ...
    @max_z.setter
    def max_z(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def min_x(self) -> int:
        ...
    @min_x.setter
    def min_x(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def min_y(self) -> int:
        ...
    @min_y.setter
    def min_y(self, arg1: typing.SupportsInt) -> None:
        ...
    @property
    def min_z(self) -> int:
        ...
    @min_z.setter
    def min_z(self, arg1: typing.SupportsInt) -> None:
        ...
class BoundingBox:
    """
            Represents a bounding box query for a histogram.
            The bounding box is defined by the minimum and maximum coordinates for each
            dimension. This class is used to query the histogram for data points that
            fall within the specified bounding box.
            The bounding box is constructed from a serialized histogram buffer.
        
    """
    def __init__(self, arg0: bytes) -> None:
        ...
    def get_counts(self, box: BoundingBoxCoordinate2D) -> tuple[tuple[BoundingBoxCoordinate2D, int], tuple[BoundingBoxCoordinate2D, int]]:
        ...
    def get_counts_3d(self, box: BoundingBoxCoordinate3D) -> tuple[tuple[BoundingBoxCoordinate3D, int], tuple[BoundingBoxCoordinate3D, int]]:
        ...
class Percentile:
    def __init__(self, buffer: bytes) -> None:
        ...
    def get_percentile(self, arg0: typing.SupportsFloat) -> float:
        """
            Get the percentile value from the trie.
            Args:
              percentile (float): The percentile to calculate (0-100).
            Returns:
              The calculated percentile value. Returns -inf if the percentile
              cannot be calculated. Should not occur unless the trie is empty.
        """
class CDF:
    """
        Cumulative Distribution Function (CDF) over a histogram buffer.
    
        The trie is expected to be serialized in a specific format. Currently
        supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
        with a valid buffer containing the serialized trie data. Unsupported trie
        configurations will throw an error.
        
    """
    def __init__(self, buffer: bytes) -> None:
        ...
    def get_cdf(self, value: typing.SupportsFloat, interpolate: bool = False) -> float:
        """
            Get the cumulative distribution function value P(X <= value) for the
            histogram, in the range [0, 1].
        
            Args:
              value (float): The query point at which to evaluate the CDF. Supports
                +/-inf.
              interpolate (bool): If True, linearly interpolate within the bin that
                contains `value`. If False (the default), use the step function (the
                bin containing `value` is not counted).
        
            Returns:
              The CDF value in [0, 1]. Returns 0.0 for an empty histogram.
        """
class GridScaling:
    """
        How a grid query's per-axis range is divided into steps.
    
        Linear:         equal-width steps.
        Multiplicative: geometric (log-spaced) steps. Only valid when the
                        resolved finite interior of the axis is strictly positive.
        
    
    Members:
    
      Linear
    
      Multiplicative
    """
    Linear: typing.ClassVar[GridScaling]
    Multiplicative: typing.ClassVar[GridScaling]
    __members__: typing.ClassVar[dict[str, GridScaling]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class IntervalKind:
    """
        Kind of an output partition on a grid-query axis.
    
        Finite: a bounded interval on the real axis.
        NegInf: the (-inf, x) partition surfaced when min is -inf.
        PosInf: the (x, +inf) partition surfaced when max is +inf.
        
    
    Members:
    
      Finite
    
      NegInf
    
      PosInf
    """
    Finite: typing.ClassVar[IntervalKind]
    NegInf: typing.ClassVar[IntervalKind]
    PosInf: typing.ClassVar[IntervalKind]
    __members__: typing.ClassVar[dict[str, IntervalKind]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class GridAxisSpec:
    """
        One axis of a grid query: requested [min, max] range, number of
        partitions, and scaling. min may be -inf and max may be +inf to mean
        "start/end at the data extent" while surfacing the infinity as its
        own entry.
        
    """
    scaling: GridScaling
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, min: typing.SupportsFloat, max: typing.SupportsFloat, steps: typing.SupportsInt, scaling: GridScaling = GridScaling.Linear) -> None:
        ...
    @property
    def max(self) -> float:
        ...
    @max.setter
    def max(self, arg0: typing.SupportsFloat) -> None:
        ...
    @property
    def min(self) -> float:
        ...
    @min.setter
    def min(self, arg0: typing.SupportsFloat) -> None:
        ...
    @property
    def steps(self) -> int:
        ...
    @steps.setter
    def steps(self, arg0: typing.SupportsInt) -> None:
        ...
class GridInterval:
    """
        One partition on one axis of a grid result. Bounds use the
        histogram's native inclusivity: positive bins are lower-inclusive
        ([lower, upper)), negative bins are upper-inclusive ((lower, upper]).
        is_edge marks a single bin that straddles the requested min or max.
        
    """
    @property
    def is_edge(self) -> bool:
        ...
    @property
    def kind(self) -> IntervalKind:
        ...
    @property
    def lower(self) -> float:
        ...
    @property
    def lower_inclusive(self) -> bool:
        ...
    @property
    def upper(self) -> float:
        ...
    @property
    def upper_inclusive(self) -> bool:
        ...
class GridCell:
    """
        One materialized grid cell: one GridInterval per dimension plus its
        count.
        
    """
    @property
    def bounds(self) -> list[GridInterval]:
        ...
    @property
    def count(self) -> int:
        ...
class GridResult:
    """
        Result of a grid query: per-axis partitions and a flat, row-major
        (mixed-radix) array of cell counts. counts size equals the product
        of the per-axis partition counts.
        
    """
    def materialize_rows(self) -> list[GridCell]:
        """
        Expand the flat count array into one GridCell per cell (including empty cells).
        """
    def shape(self) -> list[int]:
        """
        Number of partitions on each axis.
        """
    @property
    def axis_intervals(self) -> list[list[GridInterval]]:
        ...
    @property
    def counts(self) -> list[int]:
        ...
    @property
    def dims(self) -> int:
        ...
class GridQuery:
    """
        Grid query over a multi-dimensional Precise histogram buffer (2DxP,
        3DxP, or 4DxP). Subdivides the requested per-axis range into
        non-overlapping partitions aligned to internal bin edges and returns
        a count per grid cell. Other buffer configurations throw.
        
    """
    def __init__(self, buffer: bytes) -> None:
        ...
    def get_grid(self, axes: collections.abc.Sequence[GridAxisSpec], max_cells: typing.SupportsInt = 1000000) -> GridResult:
        """
              Run the grid query.
        
              Args:
                axes (list[GridAxisSpec]): One spec per dimension; len(axes)
                  must equal the buffer's dimensionality.
                max_cells (int): Cap on the projected output cell count.
                  Defaults to 1,000,000.
        
              Returns:
                GridResult: Per-axis partitions and a flat row-major count array.
        
              Raises:
                ValueError: malformed axis specs.
                RuntimeError: unsupported buffer (e.g. 1D) or projected cell
                  count exceeds max_cells.
        """
class ExportFormat:
    """
    Export format options for Keldrix
    
    Members:
    
      ARROW
    
      PARQUET
    
      CSV
    """
    ARROW: typing.ClassVar[ExportFormat]
    CSV: typing.ClassVar[ExportFormat]
    PARQUET: typing.ClassVar[ExportFormat]
    __members__: typing.ClassVar[dict[str, ExportFormat]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
def buildFPHArray(values: numpy.typing.ArrayLike) -> FPHArray:
    """
    Build an FPHArray[Double] from a numpy array of doubles

    Build an FPHArray[Float] from a numpy array of floats

    Build an FPHArray[Int32] from a numpy array of int32

    Build an FPHArray[Int64] from a numpy array of int64
    """
@typing.overload
def export_tree(buffer: bytes, output_path: str | os.PathLike[str], format: ExportFormat = ExportFormat.ARROW) -> None:
    """
    Export an in-memory serialized Keldrix buffer to Arrow, Parquet or CSV.
    """
@typing.overload
def export_tree(input_path: str | os.PathLike[str], output_path: str | os.PathLike[str], format: ExportFormat = ExportFormat.ARROW) -> None:
    """
    Read and Keldrix file from disk and export it to Arrow, Parquet or CSV
    """
@typing.overload
def generate(array: numpy.ndarray, options: KeldrixOptions = ...) -> bytes:
    """
    Generate a 1-D Keldrix buffer directly from a NumPy array.
    """
@typing.overload
def generate(array1: numpy.ndarray, array2: numpy.ndarray, options: KeldrixOptions = ...) -> bytes:
    """
    Generate a 2-D Keldrix buffer directly from two NumPy arrays.
    """
@typing.overload
def generate(array1: numpy.ndarray, array2: numpy.ndarray, array3: numpy.ndarray, options: KeldrixOptions = ...) -> bytes:
    """
    Generate a 3-D Keldrix buffer directly from three NumPy arrays.
    """
@typing.overload
def generate(array1: numpy.ndarray, array2: numpy.ndarray, array3: numpy.ndarray, array4: numpy.ndarray, options: KeldrixOptions = ...) -> bytes:
    """
    Generate a 4-D Keldrix buffer directly from four NumPy arrays.
    """
def generate_1DxF(array: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 1-D histogram trie buffer for 1DxF configuration.
    """
def generate_1DxP(array: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 1-D histogram trie buffer for 1DxP configuration.
    """
def generate_1DxT(array: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 1-D histogram trie buffer for 1DxT configuration.
    """
def generate_2DxF(array1: FPHArray, array2: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 2-D histogram trie buffer for 2DxF configuration.
    """
def generate_2DxP(array1: FPHArray, array2: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 2-D histogram trie buffer for 2DxP configuration.
    """
def generate_3DxF(array1: FPHArray, array2: FPHArray, array3: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 3-D histogram trie buffer for 3DxF configuration.
    """
def generate_3DxP(array1: FPHArray, array2: FPHArray, array3: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 3-D histogram trie buffer for 3DxP configuration.
    """
def generate_3DxPc(array1: FPHArray, array2: FPHArray, array3: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 3-D histogram trie buffer for 3DxPc configuration.
    """
def generate_4DxF(array1: FPHArray, array2: FPHArray, array3: FPHArray, array4: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 4-D histogram trie buffer for 4DxF configuration.
    """
def generate_4DxP(array1: FPHArray, array2: FPHArray, array3: FPHArray, array4: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 4-D histogram trie buffer for 4DxP configuration.
    """
def generate_4DxPc(array1: FPHArray, array2: FPHArray, array3: FPHArray, array4: FPHArray, default_mode: bool = True) -> bytes:
    """
    Generate a 4-D histogram trie buffer for 4DxPc configuration.
    """
def merge_keldrix(buffer1: bytes, buffer2: bytes) -> bytes:
    """
          Merge two Keldrix histogram buffers of identical configuration into one.
    
          Bin counts and special-value counters (inf, -inf, NaN, signed zero) are
          summed. The result is identical to generating a single histogram over the
          concatenated input data.
    
          Args:
            buffer1 (bytes): A serialized Keldrix histogram buffer.
            buffer2 (bytes): A second buffer with the SAME configuration
              (dimensionality + schema) as buffer1.
    
          Returns:
            bytes: The merged histogram buffer.
    
          Raises:
            RuntimeError: if either buffer is malformed or the two buffers have
              mismatched configurations.
    """
def merge_keldrix_to_file(buffer1: bytes, buffer2: bytes, output_path: str | os.PathLike[str]) -> None:
    """
          Merge two Keldrix histogram buffers and write the result to a file.
    
          Args:
            buffer1 (bytes): A serialized Keldrix histogram buffer.
            buffer2 (bytes): A second buffer with the SAME configuration as
              buffer1.
            output_path (str): Filesystem path to write the merged buffer to.
    
          Raises:
            RuntimeError: if either buffer is malformed, the configurations
              mismatch, or the file cannot be written.
    """
@typing.overload
def read(buffer: bytes) -> KeldrixReader:
    """
    Parse a serialized Keldrix buffer (bytes) and return a new KeldrixReader.
    """
@typing.overload
def read(path: str | os.PathLike[str]) -> KeldrixReader:
    """
    Read a serialized Keldrix file from disk and return a new KeldrixReader.
    """
def write(buffer: bytes, filename: str | os.PathLike[str]) -> None:
    """
    Write a serialized Keldrix buffer to disk.
    """
ARROW: ExportFormat
CSV: ExportFormat
Config_1D_Fast: ConfigWire
Config_1D_Precise: ConfigWire
Config_1D_Tiny: ConfigWire
Config_2D_Fast: ConfigWire
Config_2D_Precise: ConfigWire
Config_3D_Fast: ConfigWire
Config_3D_Precise: ConfigWire
Config_4D_Fast: ConfigWire
Config_4D_Precise: ConfigWire
Double: FPH_dtype
Finite: IntervalKind
Float: FPH_dtype
Int32: FPH_dtype
Int64: FPH_dtype
Linear: GridScaling
Multiplicative: GridScaling
NegInf: IntervalKind
PARQUET: ExportFormat
PosInf: IntervalKind
XF: ConfigType
XP: ConfigType
XT: ConfigType
